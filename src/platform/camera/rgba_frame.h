#pragma once
// Turning whatever OpenCV read into the 8-bit RGBA frames the screens expect.
#include <opencv2/core.hpp>

namespace zenvor {

// Grey, BGR and BGRA pictures of any depth become 8-bit RGBA (alpha 255 where the
// input has none). Any other channel count is a caller's bug and throws.
cv::Mat toRgba(const cv::Mat& picture);

}  // namespace zenvor
