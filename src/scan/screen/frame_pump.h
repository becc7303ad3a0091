#pragma once
// The second frame source of the scanning screen: a camera of its own whose new
// pictures it copies, turns upright if asked and hands to CameraFrameUpdated.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "platform/camera.h"
#include "platform/engine/services.h"

namespace zenvor::scan {

class ScanManager;

struct FramePumpSettings {
    std::string requestedDeviceName;     // empty: the default camera
    int requestedWidth = 640;
    int requestedHeight = 480;
    int requestedFPS = 30;
    bool requestedIsFrontFacing = false;
    bool rotate90Degrees = false;        // turn every picture 90 degrees clockwise

    CameraSettings camera() const;
};

// Members of a layout object override the defaults above.
FramePumpSettings FramePumpSettingsFromJson(const nlohmann::json& values);

class FramePump {
public:
    FramePump(ScanManager& scanManager, FramePumpSettings settings)
        : scanManager(scanManager), settings_(std::move(settings)) {}

    // Opens the camera through the factory; false when it gives none.
    bool start(const CameraFactory& factory);
    // Once per displayed frame: a picture new in this frame goes to the screen.
    void update();
    // The copy handed on for `picture`: row 0 at the top, turned when asked.
    cv::Mat prepare(const cv::Mat& picture) const;

    ScanManager& scanManager;
    const FramePumpSettings& settings() const { return settings_; }
    CameraSource* camera() const { return camera_.get(); }

private:
    FramePumpSettings settings_;
    std::unique_ptr<CameraSource> camera_;
};

}  // namespace zenvor::scan
