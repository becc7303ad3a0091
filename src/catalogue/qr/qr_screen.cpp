/*
 * Takes a code from the camera to a test lookup. Each frame, update() polls the camera and hands
 * the decoder the new picture or null; a found code arrives in qrScanFinished, which stores it in
 * mydata().qr and starts the lookup routine. That routine posts the stored code, then either fills
 * mydata().ftest and loads the next scene or leaves a message on the panel. start() wires the
 * decoder and camera callbacks, which capture this, so the destructor clears them.
 */
#include "catalogue/qr/qr_screen.h"

#include <cmath>
#include <regex>

#include "catalogue/qr/lookup_request.h"
#include "platform/engine/routine.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor {
namespace {

// "-" is escaped inside the last class: ECMAScript reads "\w-" there as a range.
const std::regex& UrlPattern() {
    // Compiled on the first call and kept. Scheme and path are optional, so a dot between name
    // characters decides: "a.b" matches, "12345" does not.
    static const std::regex pattern(R"((http://)?([\w-]+\.)+[\w-]+(/[\w\- ./?%&=]*)?)");
    return pattern;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    // For " ab " first is 1 and the last kept position is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

}  // namespace

bool LooksLikeUrl(const std::string& text) {
    // A search, not a full match: an address anywhere in the text is enough.
    return !Trim(text).empty() && std::regex_search(text, UrlPattern());
}

std::string BrowserAddress(const std::string& text) {
    if (text.find("http://") == std::string::npos && text.find("https://") == std::string::npos)
        return "http://" + text;
    return text;
}

QRDecodeTest::QRDecodeTest(const Services& services, std::unique_ptr<QrDecoder> decoder)
    : Scene(services), decoder_(std::move(decoder)) {
    // A borrowed view of decoder_, null when there is none; hence the checks before its uses.
    e_qrController = decoder_.get();
    useLayout(kSceneName);
    cgPanel = &widget<Group>("cgPanel");
    cgLoadingImage = &widget<Group>("cgLoadingImage");
    txtLoading = &widget<Label>("txtLoading");
    UiText = &widget<Label>("UiText");
    resetBtn = &widget<Group>("resetBtn");
    scanLineObj = &widget<Group>("scanLineObj");
    cameraPreview = &widget<RawPicture>("cameraPreview");
    torchImage = &widget<Picture>("torchImage");
    // Must follow the widget lookups: the scan line's default positions come from scanLineObj.
    readValues();
    handle("sendQrcode", [this] { sendQrcode(); });
    handle("Back", [this] { Back(); });
    handle("Reset", [this] { Reset(); });
    handle("Play", [this] { Play(); });
    handle("Stop", [this] { Stop(); });
    handle("toggleTorch", [this] { toggleTorch(); });
    handle("openPanel", [this] { openPanel(); });
    handle("closePanel", [this] { closePanel(); });
}

QRDecodeTest::~QRDecodeTest() {
    // Routines go first, since a waiting lookup would resume into widgets and members that are
    // being destroyed.
    stopAllRoutines();
    if (e_qrController) e_qrController->setOnCodeFound({});
    if (camera_) {
        camera_->setTorch(false);
        camera_->stop();
        camera_->setEvents({});
    }
}

// Each setting passes its present value as the fallback, so a key the layout leaves out keeps the
// default.
void QRDecodeTest::readValues() {
    const nlohmann::json& v = values();
    isOpenBrowserIfUrl = v.value("isOpenBrowserIfUrl", isOpenBrowserIfUrl);
    torchOnSprite = v.value("torchOnSprite", torchOnSprite);
    torchOffSprite = v.value("torchOffSprite", torchOffSprite);
    const nlohmann::json line = v.value("scanLine", nlohmann::json::object());
    // Top and bottom both fall back to the line's own y, so a layout that gives neither has a line
    // that stays in place.
    scanLineTop_ = line.value("top", scanLineObj->place.y);
    scanLineBottom_ = line.value("bottom", scanLineObj->place.y);
    scanLineSeconds_ = line.value("seconds", scanLineSeconds_);
    const nlohmann::json cam = v.value("cameraSource", nlohmann::json::object());
    const std::string device = cam.value("requestedDeviceName", std::string());
    if (!device.empty()) cameraSettings_.source = device;
    cameraSettings_.requestedWidth = cam.value("requestedWidth", cameraSettings_.requestedWidth);
    cameraSettings_.requestedHeight = cam.value("requestedHeight", cameraSettings_.requestedHeight);
    cameraSettings_.requestedFPS = cam.value("requestedFPS", cameraSettings_.requestedFPS);
    cameraSettings_.requestedIsFrontFacing =
        cam.value("requestedIsFrontFacing", cameraSettings_.requestedIsFrontFacing);
}

void QRDecodeTest::start() {
    // Subscribed before startWork() starts the decoder, so that no early code goes unheard.
    if (e_qrController)
        e_qrController->setOnCodeFound([this](const std::string& text) { qrScanFinished(text); });
    if (services().camera) camera_ = services().camera(cameraSettings_);
    if (!camera_) {
        log().error("qr_cam: no camera source on this device");
        sayNoCamera();
    } else {
        CameraSource::Events events;
        events.error = [this](int code) {
            log().error("qr_cam: camera error " + std::to_string(code));
            sayNoCamera();
        };
        camera_->setEvents(std::move(events));
    }
    // Reached without a camera too: startWork() skips the missing camera and still starts the
    // decoder, which update() then polls with null.
    startWork();
}

// Said where the decoded text would stand; the scan line has nothing to look for.
void QRDecodeTest::sayNoCamera() {
    UiText->text = texts::kNoCamera;
    scanLineObj->hide();
}

void QRDecodeTest::update(double frameSeconds) {
    // Stays null when the camera has no new picture; the decoder is polled all the same.
    const cv::Mat* frame = nullptr;
    if (camera_) {
        camera_->poll();
        if (camera_->didUpdateThisFrame()) frame = camera_->currentFrame();
    }
    // A plain cv::Mat copy shares its pixels, so the preview gets a clone that later changes to
    // the camera's frame cannot alter.
    if (frame != nullptr) cameraPreview->picture = frame->clone();
    if (e_qrController) e_qrController->poll(frame);
    moveScanLine(frameSeconds);
}

void QRDecodeTest::moveScanLine(double frameSeconds) {
    if (!scanLineObj->shown() || scanLineSeconds_ <= 0) return;
    // The phase runs from 0 to 2: down in the first half, up in the second. With top 100, bottom
    // 300 and 2 seconds a sweep, 3 seconds give phase 1.5, along 0.5 and y 200 on the way up.
    scanLinePhase_ = std::fmod(scanLinePhase_ + frameSeconds / scanLineSeconds_, 2.0);
    const double along = scanLinePhase_ <= 1 ? scanLinePhase_ : 2 - scanLinePhase_;
    scanLineObj->place.y = scanLineTop_ + along * (scanLineBottom_ - scanLineTop_);
}

void QRDecodeTest::qrScanFinished(const std::string& dataText) {
    if (isOpenBrowserIfUrl && LooksLikeUrl(dataText)) device().openUrl(BrowserAddress(dataText));
    UiText->text = dataText;
    // Stored before sendQrcode(), because lookup() takes the code from mydata() and not from an
    // argument.
    mydata().qr = dataText;
    sendQrcode();
    resetBtn->show();
    scanLineObj->hide();
}

void QRDecodeTest::sendQrcode() {
    // Opened before the routine starts, so the loading image is lit before lookup() can put it
    // out.
    openPanel();
    startRoutine(lookup());
}

Routine QRDecodeTest::lookup() {
    const std::string token = services().preferences.get("token").value_or("");
    const HttpRequest req =
        BuildTestLookup(TestLookupUrl(mydata().mainUrl, mydata().apiUrl), mydata().qr, token);
    // The only wait in the routine; the rest runs in one go once the reply is in.
    const HttpResponse response = co_await request(services().http, req);

    const LookupReply reply = InterpretLookupReply(response);
    cgLoadingImage->opacity = 0;
    if (reply.outcome == LookupReply::Outcome::Failed) {
        log().error(response.error);
    } else {
        log().info(response.body);
    }
    switch (reply.outcome) {
        case LookupReply::Outcome::Found:
            txtLoading->text.clear();
            // Stored before the scene change is asked for, so the next scene finds the test in
            // place.
            mydata().ftest = reply.test;
            GotoNextScene("optik_oku");
            break;
        case LookupReply::Outcome::Unexpected:
            log().error("qr_cam: unexpected lookup reply");
            // Beyond the extra log line, this outcome is shown like the two below, by the reply's
            // own message.
            [[fallthrough]];
        case LookupReply::Outcome::Failed:
        case LookupReply::Outcome::Refused:
            txtLoading->text = reply.message;
            break;
    }
}

void QRDecodeTest::Back() {
    mydata().runner = mydata().mainUrl;
    loadScene("giris");
}

// Takes back what qrScanFinished() put on the screen. mydata().qr keeps the last code, so
// sendQrcode() would still post it.
void QRDecodeTest::Reset() {
    if (e_qrController) e_qrController->resetFound();
    UiText->text.clear();
    resetBtn->hide();
    scanLineObj->show();
}

void QRDecodeTest::Play() {
    Reset();
    startWork();
}

void QRDecodeTest::Stop() {
    stopWork();
    resetBtn->hide();
    scanLineObj->hide();
}

void QRDecodeTest::startWork() {
    // A camera already playing is left alone, so Play during a scan does not initialize it again.
    if (camera_ && !camera_->isPlaying()) camera_->initialize();
    if (e_qrController) e_qrController->start();
}

void QRDecodeTest::stopWork() {
    if (e_qrController) e_qrController->stop();
    if (camera_) {
        // Has to come before stop(): toggleTorch() does nothing once the camera is not playing,
        // and isTorchOn would stay true.
        if (isTorchOn) toggleTorch();
        camera_->stop();
    }
}

void QRDecodeTest::toggleTorch() {
    if (!camera_ || !camera_->isPlaying()) return;
    if (isTorchOn) {
        torchImage->image = torchOffSprite;
        camera_->setTorch(false);
    } else {
        torchImage->image = torchOnSprite;
        camera_->setTorch(true);
    }
    isTorchOn = !isTorchOn;
}

void QRDecodeTest::openPanel() {
    cgPanel->show();
    // lookup() leaves the opacity at 0, so each opening has to light the image again.
    cgLoadingImage->opacity = 1;
}

// Only hides the panel: a lookup still waiting goes on, and its reply can still open the next
// scene.
void QRDecodeTest::closePanel() { cgPanel->hide(); }

void QRDecodeTest::onBackKey() {
    if (cgPanel != nullptr && cgPanel->shown())
        closePanel();
    else
        Back();
}

void QRDecodeTest::GotoNextScene(const std::string& scenename) {
    // Ends decoding and turns off torch and camera before the scene is left.
    stopWork();
    loadScene(scenename);
}

void RegisterQrScene(SceneRegistry& registry, QrDecoderFactory decoder) {
    // The lambda keeps its own copy of the factory and calls it for each screen made, so screens
    // do not share a decoder through it.
    registry.add(std::string(QRDecodeTest::kSceneName), [decoder](const Services& services) {
        return std::make_unique<QRDecodeTest>(services, decoder ? decoder() : nullptr);
    });
}

}  // namespace zenvor
