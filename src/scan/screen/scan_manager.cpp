#include "scan/screen/scan_manager.h"

#include <opencv2/core.hpp>

#include "catalogue/database_location.h"
#include "scan/reader/guard.h"
#include "scan/reader/marks.h"
#include "scan/reader/read_sheet.h"
#include "scan/reader/readers.h"
#include "scan/reader/toolkit.h"
#include "scan/screen/number_text.h"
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
        if (i > 0 && i % 5 == 0) out += ' ';
        out += answers[i] == ' ' ? '-' : answers[i];
    }
    return out;
}

}  // namespace

ScanManager::ScanManager(const Services& services, outbox::OutboxService* outbox)
    : Scene(services), outbox_(outbox) {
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
    stopAllRoutines();
    if (cameraSource) {
        cameraSource->stop();
        cameraSource->setEvents({});
    }
    framePump_.reset();
    if (ownUploadOut_ && outbox() != nullptr) outbox()->release(*ownUpload_);
    device().setKeepAwake(false);
}

void ScanManager::bindLayout() {
    testbaslik = &widget<Label>("testbaslik");
    testadi = &widget<Label>("testadi");
    testsonuc = &widget<Label>("testsonuc");
    ogrencino = &widget<Label>("ogrencino");
    incelemeText = &widget<Label>("incelemeText");
    sonucPanel = &widget<Group>("sonucPanel");
    gonderButton = &widget<Button>("gonderButton");
    qrOkuButton = &widget<Button>("qrOkuButton");
    raporalBtn = &widget<Group>("raporalBtn");
    yenioptikBtn = &widget<Group>("yenioptikBtn");
    errorImage = &widget<Group>("errorImage");
    cgPanel = &widget<Group>("cgPanel");
    cgLoadingImage = &widget<Group>("cgLoadingImage");
    txtLoading = &widget<Label>("txtLoading");
    optikdurum = &widget<Label>("optikdurum");
    cameraPreviewImage = &widget<RawPicture>("cameraPreviewImage");
    resultImage = &widget<RawPicture>("resultImage");
    resultImage_CG = &widget<Group>("resultImage_CG");
    webcamtexture_CG = &widget<Group>("webcamtexture_CG");
    codeImage = &widget<RawPicture>("codeImage");
}

void ScanManager::readValues() {
    const nlohmann::json& v = values();
    c1 = v.value("c1", c1);
    c2 = v.value("c2", c2);
    b = v.value("b", b);
    columnCount = v.value("columnCount", columnCount);
    rowCount = v.value("rowCount", rowCount);
    if (auto it = v.find("usingImageProcessingOptionList"); it != v.end()) {
        if (!it->is_array() || it->size() != usingImageProcessingOptionList.size())
            throw LayoutError("optik_oku: usingImageProcessingOptionList needs four tuning sets");
        for (size_t i = 0; i < usingImageProcessingOptionList.size(); ++i)
            usingImageProcessingOptionList[i] = ImageProcessingOptionsFromJson((*it)[i]);
    }
    if (auto it = v.find("usingImageProcessingOptions"); it != v.end())
        usingImageProcessingOptions = ImageProcessingOptionsFromJson(*it);
    for (const auto& name : v.value("outputs", std::vector<std::string>{}))
        outputs.push_back(&widget<RawPicture>(name));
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
    ShowWaitingUploads();
    InitializeComponents();
}

void ScanManager::InitializeComponents() {
    webcamtexture_CG->opacity = 1;
    device().setKeepAwake(true);
    // fpsMonitor: this build draws no frame-rate overlay.
    if (services().camera) cameraSource = services().camera(cameraSettings_);
    if (!cameraSource) {
        log().error("InitializeComponents: no camera source on this device");
        optikdurum->text = texts::kNoCamera;
    } else {
        CameraSource::Events events;
        events.initialized = [this] { OnCameraInitialized(); };
        events.disposed = [this] { OnCameraDisposed(); };
        events.error = [this](int code) { OnCameraError(code); };
        cameraSource->setEvents(std::move(events));
        cameraSource->setDimFrontCameraWorkaround(true);
        cameraSource->initialize();
    }
    if (framePumpEnabled_) {
        framePump_ = std::make_unique<FramePump>(*this, framePumpSettings_);
        if (!framePump_->start(services().camera))
            log().error("InitializeComponents: the frame pump has no camera");
    }
}

void ScanManager::OnCameraInitialized() {
    log().info("OnCameraInitialized");
    const cv::Mat* frame = cameraSource->currentFrame();
    const int width = frame != nullptr ? frame->cols : cameraSettings_.requestedWidth;
    const int height = frame != nullptr ? frame->rows : cameraSettings_.requestedHeight;
    texture = cv::Mat(height, width, CV_8UC4, cv::Scalar::all(0));
    cameraPreviewImage->picture = texture;

    const int screenWidth = device().screenWidth(), screenHeight = device().screenHeight();
    log().info("screen " + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
               ", " + std::string(OrientationName(device().orientation())));

    // Fit the whole frame on the screen; compared in single precision as tuned.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    const float halfHeight = sh / h > sw / w ? (w * sh / sw) * 0.5f : h * 0.5f;
    previewHalfHeight_ = halfHeight;
    cameraPreviewImage->viewHalfHeight = previewHalfHeight_;

    rgbaMat = cv::Mat();
    if (cameraSource->isFrontFacing()) cameraSource->setFlipHorizontal(true);
}

void ScanManager::OnCameraDisposed() {
    log().info("OnCameraDisposed");
    if (!texture.empty()) {
        if (cameraPreviewImage->picture.data == texture.data) cameraPreviewImage->picture = cv::Mat();
        texture.release();
    }
}

void ScanManager::OnCameraError(int errorCode) {
    log().error("OnCameraError " + std::to_string(errorCode));
    optikdurum->text = texts::kNoCamera;
}

void ScanManager::update(double /*frameSeconds*/) {
    FollowWaitingUploads();
    if (cameraSource) cameraSource->poll();
    if (!scanningIsFinished && cameraSource) {
        if (const cv::Mat* frame = cameraSource->currentFrame(); frame != nullptr && !frame->empty()) {
            rgbaMat = *frame;
            log().info(std::to_string(rgbaMat.cols) + " - " + std::to_string(rgbaMat.rows));
            CameraFrameUpdated(rgbaMat);
        }
    }
    if (framePump_) framePump_->update();
}

cv::Mat ScanManager::ShowNestedSquaresOnMatrix(const cv::Mat& frame,
                                               const std::vector<cv::Point2d>& centres) {
    return ZenvorClass::DrawCircles(frame, centres, kMarkDotColour, kMarkDotRadius, kMarkDotThickness);
}

void ScanManager::CameraFrameUpdated(const cv::Mat& frame) {
    if (scanningIsFinished || frame.empty()) return;
    // The previous preview goes first, so pictures do not pile up.
    cameraPreviewImage->picture = cv::Mat();
    texture.release();

    const cv::Mat copy = ZenvorClass::CreateMatrix(frame);
    const std::vector<cv::Point2d> centres = FindNestedSquares(copy, c1, c2, b);
    const cv::Mat marked = ShowNestedSquaresOnMatrix(copy, centres);
    cameraPreviewImage->picture = *ZenvorClass::ConvertMatToTexture2D(&marked);

    const auto corners = CheckNestedSquaresPositions(
        ArrangeNestedSquarePointsInClockWiseOrder(
            centres, ScanDirection::Portrait, [this](std::string_view line) { log().info(line); }),
        copy.cols, copy.rows, ScanDirection::FreeLandscape);
    if (!corners) {
        AgreedAcrossFrames(copy, std::nullopt);
        return;
    }
    cv::Mat warped = TransformRawMatrix(copy, *corners);
    if (misreadGuard()) {
        // A sheet warped from the wrong marks would be graded wrongly: drop the frame
        // as one without five marks is dropped, and let the next frame try.
        if (auto reason = SheetGuardRejectsFrame(centres, *corners, copy)) {
            log().info(*reason);
            AgreedAcrossFrames(copy, std::nullopt);
            return;
        }
    }
    if (!AgreedAcrossFrames(copy, corners)) return;
    log().info("sayi: " + std::to_string(corners->size()));
    ReadCorrectedSheet(warped);
}

bool ScanManager::misreadGuard() const {
    return services().settings == nullptr || services().settings->misreadGuard;
}

// Steps 11 to 28: binarise, read, show. The reading routines finish their
// work inside the calls that start them, so the results are there right after.
void ScanManager::ReadCorrectedSheet(const cv::Mat& warped) {
    transformedMat = ZenvorClass::CreateMatrix(warped);
    cv::Mat markedSheet = ZenvorClass::CreateMatrix(transformedMat);
    device().vibrate();
    scanningIsFinished = true;
    cv::Mat resultPicture(transformedMat.size(), CV_8UC4);
    vThres2(markedSheet);

    startRoutine(FIVEPOINT(markedSheet, transformedMat));
    log().info("sonuc:" + mydata().fivepoint);

    dogru = yanlis = bos = 0;
    net = puan = 0;
    ogrenci_cevaplari.clear();
    ogrenci_no.clear();
    incelemeText->text = "";
    if (const Layout* layout = LayoutForCode(mydata().fivepoint)) {
        // The fills are read from the sheet before the verdict dots cover it.
        const cv::Mat clean = transformedMat.clone();
        startRoutine(CEVAPOKU(*layout, markedSheet, transformedMat));
        startRoutine(ONOOKU(*layout, markedSheet, transformedMat));
        if (misreadGuard()) ShowReview(*layout, clean);
    }

    if (cameraSource) cameraSource->stop();
    if (framePump_ && framePump_->camera()) framePump_->camera()->stop();

    ShowReading();
    ogrencino->text = "Öğrenci no:" + ogrenci_no;
    sonucPanel->show();

    transformedMat.copyTo(resultPicture);
    ShowResult(resultPicture);
    log().info("OPTICAL KEY: " + scannedOpticKey);
    scanningIsFinished = true;
}

void ScanManager::ShowReading() {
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
    webcamtexture_CG->opacity = 0;
}

void ScanManager::AppointImageProcessingOptions(std::string_view name) {
    log().info("OMR TYPE: " + std::string(name));
    for (size_t i = 0; i < kFormSizes.size(); ++i) {
        if (name == kFormSizes[i]) {
            usingImageProcessingOptions = usingImageProcessingOptionList[i];
            return;
        }
    }
    log().info("WARNING! OPTIC TYPE NOT FOUND!");
}

void ScanManager::YeniOptikOku() {
    if (cameraSource) cameraSource->stop();
    loadScene(std::string(kSceneName));
}

void ScanManager::GeriBtn() {
    mydata().runner = mydata().locationUrl;
    loadScene("giris");
}

void ScanManager::qrOku() { loadScene("qr_cam"); }

void ScanManager::onBackKey() {
    if (cgPanel->shown()) {
        closePanel();
        return;
    }
    const std::optional<std::string> from = cameFrom();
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
    if (offerAgainOnClose_) sonucPanel->show();
    offerAgainOnClose_ = false;
}

Routine ScanManager::FIVEPOINT(cv::Mat outputMat, cv::Mat rgbaMat) {
    const std::string code = ReadFormCode(outputMat, rgbaMat);
    log().info("sonuc:" + code);
    mydata().fivepoint = code;
    co_await wait(0.1);
}

Routine ScanManager::CEVAPOKU(const Layout& layout, cv::Mat outputMat, cv::Mat rgbaMat) {
    const zenvor_test& test = mydata().ftest;
    // Without a test every question of the form is read, and nothing graded.
    const AnswerReading r = test.answers.empty() ? ReadAnswersUngraded(layout, outputMat, rgbaMat)
                                                 : ReadAnswers(layout, outputMat, rgbaMat, test.answers, test.type);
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

Routine ScanManager::ONOOKU(const Layout& layout, cv::Mat outputMat, cv::Mat rgbaMat) {
    const std::string text = ReadStudentNumber(layout, outputMat, rgbaMat);
    log().info("ogrenciNo: " + text);
    ogrenci_no = TrimWhiteSpace(text);
    co_await wait(0.1);
}

Routine ScanManager::CEVAPOKU_Zvr(cv::Mat o, cv::Mat r) { return CEVAPOKU(kLayouts[0], o, r); }
Routine ScanManager::CEVAPOKU_Zvr30(cv::Mat o, cv::Mat r) { return CEVAPOKU(kLayouts[1], o, r); }
Routine ScanManager::CEVAPOKU_Zvr40(cv::Mat o, cv::Mat r) { return CEVAPOKU(kLayouts[2], o, r); }
Routine ScanManager::ONOOKU_Zvr(cv::Mat o, cv::Mat r) { return ONOOKU(kLayouts[0], o, r); }
Routine ScanManager::ONOOKU_Zvr30(cv::Mat o, cv::Mat r) { return ONOOKU(kLayouts[1], o, r); }
Routine ScanManager::ONOOKU_Zvr40(cv::Mat o, cv::Mat r) { return ONOOKU(kLayouts[2], o, r); }

void RegisterScanScene(SceneRegistry& registry, outbox::OutboxService* outbox) {
    registry.add(std::string(ScanManager::kSceneName), [outbox](const Services& services) {
        return std::make_unique<ScanManager>(services, outbox);
    });
}

}  // namespace zenvor::scan
