/*
 * Runs the scanning screen from camera to graded result. Frames arrive from update() or the frame
 * pump and meet in CameraFrameUpdated, which previews each one and asks the ScreenReading for a
 * sheet. The first reading taken sets scanningIsFinished, stops the cameras and fills the result
 * panel through ShowReading. The buttons then send the result or load another scene, with mydata()
 * carrying the test, the form code and the next address across scenes.
 */
#include "scan/screen/scan_manager.h"

#include <opencv2/core.hpp>

#include "catalogue/database_location.h"
#include "scan/reader/confidence.h"
#include "scan/reader/marks.h"
#include "scan/reader/read_sheet.h"
#include "scan/reader/readers.h"
#include "scan/reader/toolkit.h"
#include "scan/screen/number_text.h"
#include "scan/screen/review_text.h"
#include "state/mydata.h"
#include "state/screen_texts.h"
#include "state/settings.h"

namespace zenvor::scan {
namespace {

// Mark dots on the preview: a circle of radius 1 drawn 15 thick.
const cv::Scalar kMarkDotColour(255, 0, 0, 0);
constexpr int kMarkDotRadius = 1;
constexpr int kMarkDotThickness = 15;
// Height of the result picture on screen, in layout units.
constexpr double kResultPictureHeight = 570;
// Form-size names of the four tuning sets, in the layout's order.
constexpr std::array<std::string_view, 4> kFormSizes{"A5", "A4", "S20", "S15"};

// Answers as read, in groups of five: a letter, "-" for none, "*" for two or more.
std::string AnswersInFives(const std::string& answers) {
    std::string out;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // "AB CDEA" comes out as "AB-CD EA"; the test on i avoids a space at the front.
        if (i > 0 && i % 5 == 0) out += ' ';
        out += answers[i] == ' ' ? '-' : answers[i];
    }
    return out;
}

}  // namespace

ScanManager::ScanManager(const Services& services, outbox::OutboxService* outbox)
    : Scene(services), outbox_(outbox) {
    // bindLayout() and readValues() work on the layout chosen here, so this call comes first.
    useLayout(kSceneName);
    bindLayout();
    readValues();
    handle("YeniOptikOku", [this] { YeniOptikOku(); });
    handle("GeriBtn", [this] { GeriBtn(); });
    handle("sonucGoster", [this] { sonucGoster(); });
    handle("raporal", [this] { raporal(); });
    handle("qrOku", [this] { qrOku(); });
    handle("sendResult", [this] { sendResult(); });
    handle("openPanel", [this] { openPanel(); });
    handle("closePanel", [this] { closePanel(); });
    handle("AppointImageProcessingOptions", [this] { AppointImageProcessingOptions(); });
}

// Leaving the screen releases the camera; its disposed event releases the texture.
ScanManager::~ScanManager() {
    // A send may still be waiting for its answer; stopped, it can't resume and write to widgets
    // that are going away.
    stopAllRoutines();
    // Stopped while the screen is whole: the source may report its disposal at once.
    if (camera_) camera_->close();
    // The pump refers back to this screen, so it goes while the screen still exists.
    framePump_.reset();
    // The flag is set only after an upload was held and cleared when it is settled, so ownUpload_
    // has a value here. Releasing undoes the hold of a send that was cut off by leaving.
    if (ownUploadOut_ && outbox() != nullptr) outbox()->release(*ownUpload_);
    device().setKeepAwake(false);
}

void ScanManager::bindLayout() {
    testbaslik = &widget<Label>("testbaslik");
    testadi = &widget<Label>("testadi");
    testsonuc = &widget<Label>("testsonuc");
    ogrencino = &widget<Label>("ogrencino");
    ipucuText = &widget<Label>("ipucuText");
    incelemeText = &widget<Label>("incelemeText");
    sonucPanel = &widget<Group>("sonucPanel");
    gonderButton = &widget<Button>("gonderButton");
    qrOkuButton = &widget<Button>("qrOkuButton");
    raporalBtn = &widget<Group>("raporalBtn");
    yenioptikBtn = &widget<Group>("yenioptikBtn");
    cgPanel = &widget<Group>("cgPanel");
    cgLoadingImage = &widget<Group>("cgLoadingImage");
    txtLoading = &widget<Label>("txtLoading");
    optikdurum = &widget<Label>("optikdurum");
    cameraPreviewImage = &widget<RawPicture>("cameraPreviewImage");
    resultImage = &widget<RawPicture>("resultImage");
    resultImage_CG = &widget<Group>("resultImage_CG");
    webcamtexture_CG = &widget<Group>("webcamtexture_CG");
}

void ScanManager::readValues() {
    const nlohmann::json& v = values();
    c1 = v.value("c1", c1);
    c2 = v.value("c2", c2);
    b = v.value("b", b);
    if (auto it = v.find("usingImageProcessingOptionList"); it != v.end()) {
        // The sets are matched to kFormSizes by position, so a list of another length is refused
        // instead of being filled in part.
        if (!it->is_array() || it->size() != usingImageProcessingOptionList.size())
            throw LayoutError("optik_oku: usingImageProcessingOptionList needs four tuning sets");
        for (size_t i = 0; i < usingImageProcessingOptionList.size(); ++i)
            usingImageProcessingOptionList[i] = ImageProcessingOptionsFromJson((*it)[i]);
    }
    if (auto it = v.find("usingImageProcessingOptions"); it != v.end())
        usingImageProcessingOptions = ImageProcessingOptionsFromJson(*it);
    // The camera entry is parsed like the pump's, but only its camera part is kept:
    // rotate90Degrees has no effect on this source.
    cameraSettings_ = FramePumpSettingsFromJson(v.value("cameraSource", nlohmann::json::object())).camera();
    const nlohmann::json pump = v.value("framePump", nlohmann::json::object());
    framePumpEnabled_ = pump.value("enabled", false);
    framePumpSettings_ = FramePumpSettingsFromJson(pump);
}

void ScanManager::start() {
    log().info("test adı:" + mydata().ftest.title1);
    raporalBtn->hide();
    yenioptikBtn->hide();
    sonucPanel->hide();
    db = std::make_unique<DatabaseManager>(CatalogueDatabase(services()), log());
    ipucuText->text = texts::kHoldTheSheet;
    // Comes before the camera is opened because both write to optikdurum: a missing camera's
    // message then replaces the waiting count, not the other way round.
    ShowWaitingUploads();
    InitializeComponents();
}

void ScanManager::InitializeComponents() {
    webcamtexture_CG->opacity = 1;
    device().setKeepAwake(true);
    // fpsMonitor: this build draws no frame-rate overlay.
    camera_ = std::make_unique<CameraPreview>(services(), *cameraPreviewImage, cameraSettings_);
    // camera_ is already assigned when open() runs, so an event raised inside that call finds it;
    // OnCameraInitialized uses the pointer unchecked.
    CameraSource::Events events;
    events.initialized = [this] { OnCameraInitialized(); };
    events.disposed = [this] { OnCameraDisposed(); };
    events.error = [this](int code) { OnCameraError(code); };
    // A failed open leaves camera_ set, and the screen stays usable without a picture; later code
    // asks cameraSource() before it polls or stops anything.
    if (!camera_->open(std::move(events))) {
        log().error("InitializeComponents: no camera source on this device");
        optikdurum->text = texts::kNoCamera;
        ipucuText->text = "";
    }
    if (framePumpEnabled_) {
        framePump_ = std::make_unique<FramePump>(*this, framePumpSettings_);
        // The pump is kept even when it has no camera; its update() then returns at once.
        if (!framePump_->start(services().camera))
            log().error("InitializeComponents: the frame pump has no camera");
    }
}

void ScanManager::OnCameraInitialized() {
    log().info("OnCameraInitialized");
    camera_->ready();
    log().info("screen " + std::to_string(device().screenWidth()) + " x " +
               std::to_string(device().screenHeight()) + ", " +
               std::string(OrientationName(device().orientation())));
    rgbaMat = cv::Mat();
}

void ScanManager::OnCameraDisposed() {
    log().info("OnCameraDisposed");
    if (camera_) camera_->disposed();
}

void ScanManager::OnCameraError(int errorCode) {
    log().error("OnCameraError " + std::to_string(errorCode));
    optikdurum->text = texts::kNoCamera;
    ipucuText->text = "";
}

// Polling goes on after a sheet has been taken; only the handling of frames stops.
void ScanManager::update(double /*frameSeconds*/) {
    FollowWaitingUploads();
    CameraSource* source = cameraSource();
    if (source) source->poll();
    if (!scanningIsFinished && source) {
        if (const cv::Mat* frame = source->currentFrame(); frame != nullptr && !frame->empty()) {
            // Assigning a cv::Mat shares the pixels with the source, so rgbaMat is no private
            // copy; CameraFrameUpdated makes one before it works on the frame.
            rgbaMat = *frame;
            log().info(std::to_string(rgbaMat.cols) + " - " + std::to_string(rgbaMat.rows));
            CameraFrameUpdated(rgbaMat);
        }
    }
    // Runs after the screen's own camera. If that frame has just completed the scan, the pump's
    // picture is turned away by the first test in CameraFrameUpdated.
    if (framePump_) framePump_->update();
}

cv::Mat ScanManager::ShowNestedSquaresOnMatrix(const cv::Mat& frame,
                                               const std::vector<cv::Point2d>& centres) {
    return ZenvorClass::DrawCircles(frame, centres, kMarkDotColour, kMarkDotRadius, kMarkDotThickness);
}

void ScanManager::CameraFrameUpdated(const cv::Mat& frame) {
    // Both sources come through this test, so once a sheet is taken no later frame can replace its
    // result.
    if (scanningIsFinished || frame.empty()) return;
    // The previous preview goes first, so pictures do not pile up.
    cameraPreviewImage->picture = cv::Mat();
    if (camera_) camera_->texture().release();

    const cv::Mat copy = ZenvorClass::CreateMatrix(frame);
    std::vector<cv::Point2d> centres = reading().FindMarks(copy);
    const cv::Mat marked = ShowNestedSquaresOnMatrix(copy, centres);
    cameraPreviewImage->picture = *ZenvorClass::ConvertMatToTexture2D(&marked);

    // The landscape ordering's diagnostic line; the reading orders the marks upright.
    ArrangeNestedSquarePointsInClockWiseOrder(centres, ScanDirection::Portrait,
                                              [this](std::string_view line) { log().info(line); });
    // The centres are moved into the reading, so the drawing and the diagnostic line have to be
    // done before this call.
    std::optional<SheetReading> taken = reading().Read(copy, std::move(centres));
    // A sheet warped from the wrong marks, or read unlike what it shows, would be graded
    // wrongly: the frame is dropped as one without five marks is, and the next tries.
    if (IsGuardFailure(reading().last().error.kind)) log().info(reading().last().error.detail);
    // No reading is the ordinary case while the sheet is being positioned: the hint is refreshed
    // and scanning goes on with the next frame.
    if (!taken) {
        ShowHint();
        return;
    }
    log().info("sayi: " + std::to_string(taken->corners.size()));
    ShowReading(*taken);
}

// Without a settings service the guard is on.
bool ScanManager::misreadGuard() const {
    return services().settings == nullptr || services().settings->misreadGuard;
}

// Creates the reader on the first frame and returns the same one afterwards. Answer key, test type
// and thresholds are therefore handed over once, and the test in mydata() has to be in place
// before the first frame is read.
ScreenReading& ScanManager::reading() {
    if (!reading_) {
        ScreenReadingOptions options;
        options.guard = misreadGuard();
        const std::string setting = services().settings ? services().settings->frameAgreement : "";
        // A setting that can't be parsed is logged and leaves the default agreement in place; an
        // empty one is no error and logs nothing.
        if (auto agreement = ParseAgreement(setting)) options.agreement = *agreement;
        else if (!setting.empty()) log().error("frameAgreement \"" + setting + "\": not N/M, 2/10 taken");
        options.key = mydata().ftest.answers;
        options.type = mydata().ftest.type;
        options.c1 = c1, options.c2 = c2, options.b = b;
        reading_ = std::make_unique<ScreenReading>(std::move(options));
    }
    return *reading_;
}

// Steps 11 to 28 over the reading taken: its code, answers and number through the
// reading routines, which finish inside the calls that start them, then the result.
void ScanManager::ShowReading(const SheetReading& r) {
    transformedMat = r.corrected;  // the reading's own picture, with its dots
    device().vibrate();
    // Set before the result is built, and not reset by any method here: a new scan needs a new
    // screen.
    scanningIsFinished = true;
    ipucuText->text = "";
    cv::Mat resultPicture(transformedMat.size(), CV_8UC4);

    startRoutine(FIVEPOINT(r.code));
    log().info("sonuc:" + mydata().fivepoint);

    // Cleared first because a reading without a layout skips the block below; it then shows zero
    // counts and an empty student number instead of old values.
    dogru = yanlis = bos = 0;
    net = puan = 0;
    ogrenci_cevaplari.clear();
    ogrenci_no.clear();
    incelemeText->text = "";
    if (r.layout != nullptr) {
        startRoutine(CEVAPOKU(r.answers));
        startRoutine(ONOOKU(r.numberText));
        // Needs to come before the copy into resultPicture, since the review circles are drawn on
        // transformedMat.
        ShowReview(*r.layout, r.review);
    }

    if (cameraSource()) cameraSource()->stop();
    if (framePump_ && framePump_->camera()) framePump_->camera()->stop();

    ShowCounts();
    ogrencino->text = "Öğrenci no:" + ogrenci_no;
    sonucPanel->show();

    // copyTo gives the result picture its own pixels and, where the types differ, reallocates it
    // to the type of transformedMat.
    transformedMat.copyTo(resultPicture);
    ShowResult(resultPicture);
}

void ScanManager::ShowReview(const Layout& layout, const SheetReview& review) {
    // Assigned even when empty, which clears the label; the circles and the log line follow only
    // when there is something to look at.
    incelemeText->text = ReviewText(review);
    if (incelemeText->text.empty()) return;
    DrawReviewMarks(transformedMat, layout, review);
    std::string line = incelemeText->text;
    // Line breaks become semicolons, so a review of several lines stays one line in the log.
    for (char& c : line) c = c == '\n' ? ';' : c;
    log().info("review: " + line);
}

void ScanManager::ShowHint() {
    // Only a sheet held upside down is told apart: the other misses change from one
    // frame to the next as a hand moves, and a hint that flickers says nothing.
    ipucuText->text = reading().last().error.kind == ReadFailure::NotUpright ? texts::kTurnTheSheet
                                                                              : texts::kHoldTheSheet;
}

void ScanManager::ShowCounts() {
    // An empty answer key means there is nothing to grade against. Exactly one of the two buttons
    // is active: send for a graded sheet, scan a QR code otherwise, where the answers read are
    // shown in place of counts.
    const bool graded = !mydata().ftest.answers.empty();
    gonderButton->active = graded;
    qrOkuButton->active = !graded;
    if (!graded) {
        testbaslik->text = texts::kNoTestToGrade;
        testadi->text = texts::kChooseTestByQr;
        testsonuc->text = "Okunan: " + AnswersInFives(ogrenci_cevaplari);
        return;
    }
    testbaslik->text = mydata().ftest.title1;
    testadi->text = mydata().ftest.title2;
    testsonuc->text = "Doğru:" + std::to_string(dogru) + " - Yanlış:" + std::to_string(yanlis) +
                      " - Boş:" + std::to_string(bos);
}

void ScanManager::ShowResult(const cv::Mat& resultPicture) {
    resultImage->picture = resultPicture;
    resultImage->pivot = {0.5, 0.5};
    resultImage->setSize(device().screenWidth(), kResultPictureHeight);
    resultImage_CG->show();
    // The preview is only made transparent; InitializeComponents makes it visible again when the
    // scene is next loaded.
    webcamtexture_CG->opacity = 0;
}

void ScanManager::AppointImageProcessingOptions(std::string_view name) {
    log().info("OMR TYPE: " + std::string(name));
    // The index found in kFormSizes also selects the tuning set, so "S20" takes entry 2. An
    // unknown name is logged and leaves the current set unchanged.
    for (size_t i = 0; i < kFormSizes.size(); ++i) {
        if (name == kFormSizes[i]) {
            usingImageProcessingOptions = usingImageProcessingOptionList[i];
            return;
        }
    }
    log().info("WARNING! OPTIC TYPE NOT FOUND!");
}

void ScanManager::YeniOptikOku() {
    if (cameraSource()) cameraSource()->stop();
    // Loading the same scene again builds a new ScanManager, which is how scanning starts over.
    loadScene(std::string(kSceneName));
}

void ScanManager::GeriBtn() {
    // The three ways to "giris" differ only in the address left in runner, which is set before the
    // scene is loaded: locationUrl here, mainUrl for the result, and the report path below it in
    // raporal().
    mydata().runner = mydata().locationUrl;
    loadScene("giris");
}

void ScanManager::qrOku() { loadScene("qr_cam"); }

void ScanManager::onBackKey() {
    // An open panel uses up the key press, so leaving the screen takes a second one.
    if (cgPanel->shown()) {
        closePanel();
        return;
    }
    const std::optional<std::string> from = cameFrom();
    // Coming from the QR scene, or from nowhere known, leads to the start scene, not back to the
    // QR camera; any other origin is returned to.
    if (!from || *from == "giris" || *from == "qr_cam") {
        GeriBtn();
    } else {
        goBack();
    }
}

void ScanManager::sonucGoster() {
    mydata().runner = mydata().mainUrl;
    loadScene("giris");
}

void ScanManager::raporal() {
    mydata().runner = mydata().mainUrl + "/" + rapor_path;
    loadScene("giris");
}

void ScanManager::openPanel() {
    cgPanel->show();
    cgLoadingImage->opacity = 1;
}

void ScanManager::closePanel() {
    cgPanel->hide();
    // sendResult() hid the result panel. It returns only if the send failed, was refused or got an
    // unexpected reply, so the user can try again; after a stored result it stays hidden. Clearing
    // the flag makes this happen once per send.
    if (offerAgainOnClose_) sonucPanel->show();
    offerAgainOnClose_ = false;
}

// The code is stored before the first co_await, so ShowReading can use it as soon as startRoutine
// returns. The parameter is taken by value because a coroutine may outlive its caller's arguments.
Routine ScanManager::FIVEPOINT(std::string code) {
    log().info("sonuc:" + code);
    mydata().fivepoint = std::move(code);
    co_await wait(0.1);
}

// Copies the grading into the members that ShowCounts displays and sendResult later uploads. As in
// FIVEPOINT, this has to stay ahead of the wait, because ShowReading goes on to use the values
// immediately.
Routine ScanManager::CEVAPOKU(AnswerReading r) {
    dogru = r.dogru;
    yanlis = r.yanlis;
    bos = r.bos;
    ogrenci_cevaplari = r.answers;
    net = r.net;
    puan = r.puan;
    log().info(std::to_string(dogru) + " - " + std::to_string(yanlis) + " - " +
               std::to_string(bos) + " --" + ShortestDoubleText(puan) + " -- " +
               ShortestDoubleText(net));
    co_await wait(0.1);
}

Routine ScanManager::ONOOKU(std::string numberText) {
    log().info("ogrenciNo: " + numberText);
    // The log has the number as read; the label and the upload get the trimmed one.
    ogrenci_no = TrimWhiteSpace(numberText);
    co_await wait(0.1);
}

// The factory keeps the bare outbox pointer and passes it to each new screen, so the outbox has to
// outlive the registry's use of it. Null is allowed: results are then sent without being kept.
void RegisterScanScene(SceneRegistry& registry, outbox::OutboxService* outbox) {
    registry.add(std::string(ScanManager::kSceneName), [outbox](const Services& services) {
        return std::make_unique<ScanManager>(services, outbox);
    });
}

}  // namespace zenvor::scan
