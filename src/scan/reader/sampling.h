#pragma once
// Shared by the sheet readers: argument checks, the private read copy and the
// feedback dot. Not part of the reader's interface.
#include <opencv2/core.hpp>

#include "scan/reader/layout.h"

namespace zenvor::scan::detail {

// Throws std::invalid_argument unless `picture` is a 640 x 497 RGBA sheet picture.
void RequireSheetPicture(const cv::Mat& picture, const char* what);

// What a reader samples: `marked` itself, or a deep copy when it shares pixels
// with the picture the reader draws on (the dots must never feed back into a read).
cv::Mat ReadableCopy(const cv::Mat& marked, const cv::Mat& rgba);

// A feedback dot: a rectangle from the point to itself with the given thickness.
void DrawDot(cv::Mat& rgba, PixelPoint at, const cv::Scalar& colour, int thickness);

}  // namespace zenvor::scan::detail
