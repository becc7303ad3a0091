#pragma once
// The QR screen (scene "qr_cam"): shows the camera picture to the QR decoder, sends
// the code it reads to the main server, stores the test it gets back in
// mydata.ftest and opens the scanning screen.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "platform/qr.h"

namespace zenvor {

// Whether a decoded text looks like a web address, by the screen's pattern.
bool LooksLikeUrl(const std::string& text);
// The address to open for such a text: "http://" in front unless it names a scheme.
std::string BrowserAddress(const std::string& text);

class QRDecodeTest : public Scene {
public:
    static constexpr std::string_view kSceneName = "qr_cam";

    // `decoder` may be null: the screen then has no decoder and only its buttons work.
    QRDecodeTest(const Services& services, std::unique_ptr<QrDecoder> decoder);
    ~QRDecodeTest() override;

    // Subscribes to the decoder, opens the camera and starts looking for a code.
    void start() override;
    // The back key closes the message panel, as its Kapat does; else it does what the
    // back button does: the main server's first page.
    void onBackKey() override;
    // Moves the camera on and hands the decoder the frame; animates the scan line.
    void update(double frameSeconds) override;

    // The decoder's event.
    void qrScanFinished(const std::string& dataText);
    void sendQrcode();
    // Buttons.
    void Back();
    void Reset();
    void Play();
    void Stop();
    void toggleTorch();
    void openPanel();
    void closePanel();
    void GotoNextScene(const std::string& scenename);

    CameraSource* cameraForTest() const { return camera_.get(); }

    // Widgets of the layout; the layout owns them.
    QrDecoder* e_qrController = nullptr;
    Group* cgPanel = nullptr;
    Group* cgLoadingImage = nullptr;
    Label* txtLoading = nullptr;
    Label* UiText = nullptr;
    Group* resetBtn = nullptr;
    Group* scanLineObj = nullptr;
    RawPicture* cameraPreview = nullptr;
    bool isTorchOn = false;
    std::string torchOnSprite;   // image names shown by torchImage
    std::string torchOffSprite;
    Picture* torchImage = nullptr;
    bool isOpenBrowserIfUrl = false;

private:
    void sayNoCamera();
    Routine lookup();
    void readValues();
    // The decoder and its camera start and stop together.
    void startWork();
    void stopWork();
    void moveScanLine(double frameSeconds);

    std::unique_ptr<QrDecoder> decoder_;
    std::unique_ptr<CameraSource> camera_;
    CameraSettings cameraSettings_;
    double scanLineTop_ = 0;      // layout units; the line sweeps down and up between them
    double scanLineBottom_ = 0;
    double scanLineSeconds_ = 2;  // one sweep
    double scanLinePhase_ = 0;
};

// Registers "qr_cam" with the platform's decoder; an empty factory gives the screen none.
void RegisterQrScene(SceneRegistry& registry, QrDecoderFactory decoder);
// Registers "qr_cam" with the zxing-cpp decoder on the frames (zxing_qr_scene.cpp).
void RegisterQrScene(SceneRegistry& registry);

}  // namespace zenvor
