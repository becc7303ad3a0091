#pragma once
// The camera part both camera screens share: the source opened with the screen's
// settings and its three events, the dim-front-camera workaround on; when it is
// ready, a blank picture of the frame's size in the preview, the whole frame fitted
// on the screen and a front camera mirrored; the picture released when the camera
// goes; the camera stopped, and its events dropped, with the screen.
#include <functional>
#include <memory>

#include <opencv2/core.hpp>

#include "platform/camera.h"
#include "platform/engine/services.h"
#include "platform/engine/widgets.h"

namespace zenvor {

class CameraPreview {
public:
    CameraPreview(const Services& services, RawPicture& view, CameraSettings settings);
    ~CameraPreview();
    CameraPreview(const CameraPreview&) = delete;
    CameraPreview& operator=(const CameraPreview&) = delete;

    // Opens the camera with the screen's handlers of its events; false (and nothing
    // opened) when the platform has no camera.
    bool open(CameraSource::Events events);
    // For the initialised event: the blank picture, the fit, the mirror. The frame's
    // size (the requested one while the source has no frame yet).
    cv::Size ready();
    // For the disposed event: the blank picture released, and taken off the view if shown.
    void disposed();
    // Stops the camera and forgets it, its events dropped, as leaving the screen does.
    void close();

    // The settings the next open() asks for.
    CameraSettings& settings() { return settings_; }
    CameraSource* source() const { return source_.get(); }
    cv::Mat& texture() { return texture_; }
    // The view's half-height the fit chose (frame rows); 0 before ready().
    double halfHeight() const { return halfHeight_; }

private:
    const Services& services_;
    RawPicture& view_;
    CameraSettings settings_;
    std::unique_ptr<CameraSource> source_;
    cv::Mat texture_;
    double halfHeight_ = 0;
};

// The half-height that fits a `frame` on a `screen` whole, compared in single
// precision as the screens were tuned: the frame's rows, or more when the screen is
// the taller of the two.
double FittedHalfHeight(cv::Size frame, cv::Size screen);

}  // namespace zenvor
