#pragma once
// The scanning screen (scene "optik_oku"): looks for the five registration marks
// in every camera frame, reads the first sheet that stands upright, grades it
// against mydata.ftest, shows the result over the corrected sheet, vibrates once
// and stops the camera. One visit reads one sheet.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "catalogue/database_manager.h"
#include "platform/engine/camera_preview.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "scan/reader/layout.h"
#include "scan/reader/marks.h"
#include "scan/reader/read_sheet.h"
#include "scan/screen/frame_pump.h"
#include "scan/screen/image_processing_options.h"
#include "outbox/outbox.h"
#include "outbox/outbox_service.h"
#include "scan/screen/screen_reading.h"

namespace zenvor::scan {

class ScanManager : public Scene {
public:
    static constexpr std::string_view kSceneName = "optik_oku";

    // `outbox`: the application's, where each result waits until the server has it;
    // nullptr: a result not sent is not kept.
    ScanManager(const Services& services, outbox::OutboxService* outbox);
    ~ScanManager() override;

    // Screen start: hides the upload buttons and the result panel, opens the camera.
    void start() override;
    // The per-frame operation: the camera source's frame into CameraFrameUpdated.
    void update(double frameSeconds) override;

    void InitializeComponents();
    void OnCameraInitialized();
    void OnCameraDisposed();
    void OnCameraError(int errorCode);
    // The per-frame algorithm on one RGBA frame; the frame itself is never changed.
    void CameraFrameUpdated(const cv::Mat& rgbaMat);
    // Chooses the tuning set for a form size: "A5", "A4", "S20" or "S15".
    void AppointImageProcessingOptions(std::string_view name = "");

    // Buttons.
    void YeniOptikOku();
    void GeriBtn();
    void sonucGoster();
    void raporal();
    // A sheet read without a test: the QR screen, where the test is chosen.
    void qrOku();
    // The back key: the web pages as "Geri" when the user came from them, else the
    // screen the user came from (the home screen).
    void onBackKey() override;
    // Upload buttons (result_upload.cpp).
    void sendResult();
    void openPanel();
    void closePanel();
    // Posts one result and shows the server's answer on the panel; the arguments
    // are copies taken when send was pressed.
    Routine JsonVeriGetir2(int dogru, int yanlis, int bos, double net, double puan,
                           std::string ogrenci_cevaplari, std::string ogrenci_no);

    // The reading's steps as the screen takes them over from the sheet just read (the
    // reading itself is the library's, ReadSheetFromMarks): the form-type code, the
    // graded answers, the student number. All work in their first step, 0.1 s later
    // they end.
    Routine FIVEPOINT(std::string code);
    Routine CEVAPOKU(AnswerReading answers);
    Routine ONOOKU(std::string numberText);

    CameraSource* cameraSourceForTest() const { return camera_ ? camera_->source() : nullptr; }
    const FramePump* framePumpForTest() const { return framePump_.get(); }
    // The view's half-height the preview set-up chose (frame rows).
    double previewHalfHeight() const { return camera_ ? camera_->halfHeight() : 0; }

private:
    std::string rapor_path;

public:
    // Widgets of the layout; the layout owns them.
    Label* testbaslik;
    Label* testadi;
    Label* testsonuc;
    Label* ogrencino;
    Label* ipucuText;     // under the camera while it looks: how to hold the sheet
    Label* incelemeText;  // where to look: the questions, number columns and code cells in doubt
    Group* sonucPanel;
    Button* gonderButton = nullptr;  // offered only for a graded sheet
    Button* qrOkuButton = nullptr;   // offered in its place when there is no test
    Group* raporalBtn;
    Group* yenioptikBtn;
    // Results of the last read.
    int dogru = 0;
    int yanlis = 0;
    int bos = 0;
    double net = 0;
    double puan = 0;
    std::string ogrenci_cevaplari;
    std::string ogrenci_no = "0";
    Group* cgPanel;
    Group* cgLoadingImage;
    Label* txtLoading;
    Label* optikdurum;
    RawPicture* cameraPreviewImage;
    RawPicture* resultImage;
    Group* resultImage_CG;
    Group* webcamtexture_CG;
    bool scanningIsFinished = false;
    ImageProcessingOptions usingImageProcessingOptions;
    std::array<ImageProcessingOptions, 4> usingImageProcessingOptionList;
    cv::Mat transformedMat;
    // Mark detection: edge-detector thresholds and blur kernel size.
    double c1 = 100;
    double c2 = 200;
    double b = 3;

private:
    cv::Mat rgbaMat;
    // The local catalogue, created at screen start; the scanning flow asks it nothing.
    std::unique_ptr<DatabaseManager> db;
    // The camera and its preview picture (camera_preview.h), made at screen start.
    std::unique_ptr<CameraPreview> camera_;
    CameraSource* cameraSource() const { return camera_ ? camera_->source() : nullptr; }

    void bindLayout();
    void readValues();
    cv::Mat ShowNestedSquaresOnMatrix(const cv::Mat& frame, const std::vector<cv::Point2d>& centres);
    // The sheet taken: the reading's steps, then the result panel and picture.
    void ShowReading(const SheetReading& reading);
    // Whether the misread guard is on (a setting, on by default).
    bool misreadGuard() const;
    // The screen's reading, made at the first frame (the test and settings are known then).
    ScreenReading& reading();
    void ShowResult(const cv::Mat& resultPicture);
    std::unique_ptr<ScreenReading> reading_;
    // The hint under the camera for the frame just looked at; empty once a sheet is read
    // or when there is no camera to look through.
    void ShowHint();
    // The counts of a graded sheet, or what was read and that no test is chosen.
    void ShowCounts();

    // The review lists of the sheet just read (questions, number columns, code cells),
    // marked on the result picture and named in `incelemeText`.
    void ShowReview(const Layout& layout, const SheetReview& review);

    // The application's outbox (outbox_screen.cpp), drained by the frame loop on
    // every screen; this one keeps its own result there and shows how many wait.
    outbox::OutboxService* outbox() const { return outbox_; }
    outbox::OutboxService* outbox_;
    void ShowWaitingUploads();
    // Shows the count again only when it changed, so other top-bar texts stay.
    void FollowWaitingUploads();
    int shownWaiting_ = 0;
    // The outbox entry of the result on screen, added at its first send.
    std::optional<outbox::PendingUpload> OwnUpload();
    void SettleOwnUpload(const outbox::UploadReply& reply, const HttpResponse& response);

    std::optional<std::int64_t> ownUpload_;
    // The report server's list of this device's results, for the arrival check.
    std::string ownListUrl() const;
    std::string ownUploadId_;  // kept for a resend after the entry was sent
    bool ownUploadOut_ = false;  // its request is out: released if the screen closes first
    // A send that did not store: the result panel, to send again, comes back when the
    // message over it is closed, so the two never lie over each other.
    bool offerAgainOnClose_ = false;
    std::unique_ptr<FramePump> framePump_;
    FramePumpSettings framePumpSettings_;
    CameraSettings cameraSettings_;
    bool framePumpEnabled_ = false;
};

// Registers "optik_oku", keeping its results in `outbox` (nullptr: not kept).
void RegisterScanScene(SceneRegistry& registry, outbox::OutboxService* outbox);

}  // namespace zenvor::scan
