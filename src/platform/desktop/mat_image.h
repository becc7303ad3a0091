#pragma once
// Camera and computed pictures on screen without copying their pixels.
#include <QImage>
#include <opencv2/core.hpp>

namespace zenvor::desktop {

// A QImage over the matrix's own pixels: 8-bit RGBA, RGB or grey, row 0 at the top.
// It is valid only while the matrix lives unchanged, which holds during one paint.
// A null image for an empty matrix or any other pixel type.
QImage ImageOver(const cv::Mat& picture);

}  // namespace zenvor::desktop
