#pragma once
// The contour reader screen (scene "optik_oku2"): shows the live camera picture,
// looks for registration marks by contour nesting in every second frame, and at
// the first frame with five or more maps four of them onto a 480 x 640
// rectangle, freezes and shows the corrected picture. A calibration control then
// draws a grid of circles over it from the typed origin, spacing, size and
// counts. It grades nothing and stores nothing.
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "contour_reader/corner_choice.h"
#include "platform/camera.h"
#include "platform/engine/camera_preview.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"

namespace zenvor::contour {

class optik_oku2 : public Scene {
public:
    static constexpr std::string_view kSceneName = "optik_oku2";
    // Where the back control leads.
    static constexpr std::string_view kBackScene = "menu";

    explicit optik_oku2(const Services& services);
    ~optik_oku2() override;

    // Keeps the display awake and opens the camera source.
    void start() override;
    // The frame routine.
    void update(double frameSeconds) override;
    void onBackKey() override { OnBackButtonClick(); }

    void OnCameraInitialized();
    void OnCameraDisposed();
    void OnCameraError(int errorCode);

    void OnPlayButtonClick();
    void OnPauseButtonClick();
    void OnStopButtonClick();
    void OnChangeCameraButtonClick();
    void clickXY();
    void OnBackButtonClick();
    void Restart();

    // The mark search on the current frame; runs on the main thread.
    void StartThread();
    // Draws the calibration grid on a copy of `outputMat` and shows it.
    Routine CEVAPOKU_Zvr2(cv::Mat outputMat);

    // Read-only views for tests and tools.
    bool frozen() const { return stopMe; }
    int marksFound() const { return mark; }
    const cv::Mat& correctedPicture() const { return outputMat; }
    const std::vector<distanceClass>& pairRecords() const { return mydistance; }
    std::optional<SheetCorners> corners() const;
    CameraSource* cameraSourceForTest() const { return camera_ ? camera_->source() : nullptr; }

private:
    void openCamera();
    void showTexture();
    void showCorrectedPicture();
    void clearCorners();
    void logCorners() const;

    cv::Mat rgbaMat;
    cv::Mat grayMat;
    cv::Mat outputMat;
    RawPicture* cameraSurface;        // shows the camera's texture
    RawPicture* img;                  // shows the corrected picture as a sprite
    Label* fpsMonitor = nullptr;      // the frame-rate overlay, when the layout has one
    int width = 480;
    int height = 640;
    bool stopMe = false;
    int frameCounter = 0;
    int mark = 0;
    int A = 0, B = 0, C = 0, D = 0, E = 0;
    float AB = 0, AC = 0, AD = 0, AE = 0, BC = 0, BD = 0, BE = 0, CD = 0, CE = 0, DE = 0;
    std::vector<distanceClass> mydistance;
    std::optional<cv::Point2d> p1Point, p2Point, p3Point, p4Point;
    TextInput* inpx;
    TextInput* inpy;
    TextInput* x_aralik;
    TextInput* y_aralik;
    TextInput* soru;
    TextInput* secenek;
    TextInput* yuvarlak;

    // The camera and its preview picture (camera_preview.h), made at screen start.
    std::unique_ptr<CameraPreview> camera_;
    CameraSource* cameraSource() const { return camera_ ? camera_->source() : nullptr; }
    CameraSettings cameraSettings_;
};

// Registers "optik_oku2".
void RegisterContourReaderScene(SceneRegistry& registry);

}  // namespace zenvor::contour
