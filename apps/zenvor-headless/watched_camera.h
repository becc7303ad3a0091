#pragma once
// A camera source that remembers its first error event, so a headless run can stop
// at once when its camera does not open instead of stepping frames that never come.
#include <memory>
#include <optional>
#include <string>

#include "platform/camera.h"
#include "platform/camera/opencv_camera_source.h"

namespace zenvor {

class WatchedCamera final : public CameraSource {
public:
    WatchedCamera(std::unique_ptr<CameraSource> inner, std::shared_ptr<std::optional<int>> error)
        : inner_(std::move(inner)), error_(std::move(error)) {}

    void setEvents(Events events) override {
        auto screenError = events.error;
        events.error = [error = error_, screenError](int code) {
            if (!*error) *error = code;
            if (screenError) screenError(code);
        };
        inner_->setEvents(std::move(events));
    }
    void initialize() override { inner_->initialize(); }
    void poll() override { inner_->poll(); }
    const cv::Mat* currentFrame() const override { return inner_->currentFrame(); }
    bool didUpdateThisFrame() const override { return inner_->didUpdateThisFrame(); }
    bool isPlaying() const override { return inner_->isPlaying(); }
    void pause() override { inner_->pause(); }
    void play() override { inner_->play(); }
    void stop() override { inner_->stop(); }
    bool isFrontFacing() const override { return inner_->isFrontFacing(); }
    void setFlipHorizontal(bool flip) override { inner_->setFlipHorizontal(flip); }
    void setDimFrontCameraWorkaround(bool on) override { inner_->setDimFrontCameraWorkaround(on); }
    void setTorch(bool on) override { inner_->setTorch(on); }

private:
    std::unique_ptr<CameraSource> inner_;
    std::shared_ptr<std::optional<int>> error_;
};

// What the error event's code means, for a person.
inline std::string CameraErrorText(int code) {
    switch (code) {
        case kCameraCannotOpenDevice: return "the device does not open or gives no picture";
        case kCameraCannotOpenFile: return "the file is neither a readable image nor a playable video";
        case kCameraEmptyFolder: return "the folder holds no image";
        case kCameraNoSuchPath: return "nothing exists at that path";
        default: return "error " + std::to_string(code);
    }
}

}  // namespace zenvor
