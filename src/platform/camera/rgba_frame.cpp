/*
 * Works in two steps: the samples are brought to 8 bits first, then the channel count picks the
 * conversion to RGBA.
 */
#include "platform/camera/rgba_frame.h"

#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace zenvor {

namespace {

cv::Mat to8Bit(const cv::Mat& picture) {
    if (picture.depth() == CV_8U) return picture;
    cv::Mat out;
    switch (picture.depth()) {
        // 257 maps the whole 16-bit range onto 8 bits: 65535 / 257 = 255.
        case CV_16U: picture.convertTo(out, CV_8U, 1.0 / 257.0); break;
        case CV_32F:
        // Floating-point samples are taken as 0 to 1. convertTo saturates, so 1.2 becomes 255 and
        // -0.1 becomes 0.
        case CV_64F: picture.convertTo(out, CV_8U, 255.0); break;
        default: picture.convertTo(out, CV_8U); break;
    }
    return out;
}

}  // namespace

cv::Mat toRgba(const cv::Mat& picture) {
    const cv::Mat eight = to8Bit(picture);
    cv::Mat out;
    switch (eight.channels()) {
        case 1: cv::cvtColor(eight, out, cv::COLOR_GRAY2RGBA); break;
        case 3: cv::cvtColor(eight, out, cv::COLOR_BGR2RGBA); break;
        case 4: cv::cvtColor(eight, out, cv::COLOR_BGRA2RGBA); break;
        default: throw std::invalid_argument("toRgba: unsupported channel count");
    }
    return out;
}

}  // namespace zenvor
