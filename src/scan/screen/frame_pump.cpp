/*
 * Feeds the scanning screen from a second camera: start() opens it from the settings, and update()
 * then passes new pictures to CameraFrameUpdated through prepare(). Until start() has obtained a
 * camera, update() does nothing, so a failed start leaves an idle but harmless pump.
 */
#include "scan/screen/frame_pump.h"

#include <opencv2/core.hpp>

#include "scan/reader/toolkit.h"
#include "scan/screen/scan_manager.h"

namespace zenvor::scan {

CameraSettings FramePumpSettings::camera() const {
    CameraSettings c;
    // An empty name leaves the source CameraSettings starts with.
    if (!requestedDeviceName.empty()) c.source = requestedDeviceName;
    c.requestedWidth = requestedWidth;
    c.requestedHeight = requestedHeight;
    c.requestedFPS = requestedFPS;
    c.requestedIsFrontFacing = requestedIsFrontFacing;
    return c;
}

FramePumpSettings FramePumpSettingsFromJson(const nlohmann::json& j) {
    FramePumpSettings s;
    s.requestedDeviceName = j.value("requestedDeviceName", s.requestedDeviceName);
    s.requestedWidth = j.value("requestedWidth", s.requestedWidth);
    s.requestedHeight = j.value("requestedHeight", s.requestedHeight);
    s.requestedFPS = j.value("requestedFPS", s.requestedFPS);
    s.requestedIsFrontFacing = j.value("requestedIsFrontFacing", s.requestedIsFrontFacing);
    s.rotate90Degrees = j.value("rotate90Degrees", s.rotate90Degrees);
    return s;
}

bool FramePump::start(const CameraFactory& factory) {
    if (!factory) return false;
    camera_ = factory(settings_.camera());
    if (!camera_) return false;
    camera_->initialize();
    return true;
}

cv::Mat FramePump::prepare(const cv::Mat& picture) const {
    cv::Mat copy = ZenvorClass::CreateMatrix(picture);
    // The turn swaps the sides: a 640 x 480 picture is handed on as 480 x 640.
    if (settings_.rotate90Degrees) cv::rotate(copy, copy, cv::ROTATE_90_CLOCKWISE);
    return copy;
}

void FramePump::update() {
    if (!camera_) return;
    camera_->poll();
    const cv::Mat* picture = camera_->currentFrame();
    // A picture that isn't new in this frame is skipped, so it isn't handed on twice.
    if (picture == nullptr || !camera_->didUpdateThisFrame()) return;
    scanManager.CameraFrameUpdated(prepare(*picture));
}

}  // namespace zenvor::scan
