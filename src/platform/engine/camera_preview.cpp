/*
 * Runs a camera source for a screen: open replaces an earlier source with a new one and starts it,
 * ready sizes a blank picture and the view to the frames, disposed drops that picture, and close
 * stops the source. ready reads the source directly, so it needs an open that succeeded.
 */
#include "platform/engine/camera_preview.h"

namespace zenvor {

double FittedHalfHeight(cv::Size frame, cv::Size screen) {
    const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    // A 640x480 frame on a 1080x1920 screen: 4 > 1.69, so 640 * 1920 / 1080 / 2 = 568.9. On
    // 1920x1080, 2.25 is below 3, so 480 / 2 = 240.
    return sh / h > sw / w ? (w * sh / sw) * 0.5f : h * 0.5f;
}

CameraPreview::CameraPreview(const Services& services, RawPicture& view, CameraSettings settings)
    : services_(services), view_(view), settings_(std::move(settings)) {}

CameraPreview::~CameraPreview() { close(); }

void CameraPreview::close() {
    if (!source_) return;
    source_->stop();
    source_->setEvents({});
    source_.reset();
}

bool CameraPreview::open(CameraSource::Events events) {
    close();
    if (services_.camera) source_ = services_.camera(settings_);
    if (!source_) return false;
    source_->setEvents(std::move(events));
    source_->setDimFrontCameraWorkaround(true);
    source_->initialize();
    return true;
}

cv::Size CameraPreview::ready() {
    const cv::Mat* frame = source_->currentFrame();
    const cv::Size size = frame != nullptr ? frame->size()
                                           : cv::Size(settings_.requestedWidth, settings_.requestedHeight);
    texture_ = cv::Mat(size, CV_8UC4, cv::Scalar::all(0));
    view_.picture = texture_;
    halfHeight_ = FittedHalfHeight(size, {services_.device.screenWidth(), services_.device.screenHeight()});
    view_.viewHalfHeight = halfHeight_;
    if (source_->isFrontFacing()) source_->setFlipHorizontal(true);
    return size;
}

void CameraPreview::disposed() {
    if (texture_.empty()) return;
    // The same buffer means the blank is still shown; another picture stays.
    if (view_.picture.data == texture_.data) view_.picture = cv::Mat();
    texture_.release();
}

}  // namespace zenvor
