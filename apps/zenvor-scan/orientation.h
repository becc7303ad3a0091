#pragma once
// The eight orientations that EXIF and TIFF both number 1 to 8: how the stored rows
// and columns lie on the picture as seen. 1 is upright; 2 to 4 are mirrors and the
// half turn; 5 to 8 swap rows and columns (transpose, quarter turns, transverse).
#include <opencv2/core.hpp>

namespace zenvor::cli {

// `stored` (any channel count) turned upright as `orientation` says; an unknown
// orientation leaves it as stored.
cv::Mat TurnUpright(cv::Mat stored, int orientation);

}  // namespace zenvor::cli
