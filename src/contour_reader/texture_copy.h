#pragma once
// The screen's texture copies. Phone textures keep row 0 at the bottom, so there
// a matrix is copied "with vertical flip" to appear upright. The engine's
// pictures keep row 0 at the top: the same copy is a plain one here, and a copy
// "without vertical flip" shows the matrix upside down, as it does on the phone.
#include <opencv2/core.hpp>

namespace zenvor::contour {

// `texture` becomes the picture that shows `mat` as a phone texture would after
// a copy with (`flipVertically`) or without the vertical flip.
void CopyToTexture(const cv::Mat& mat, cv::Mat& texture, bool flipVertically);

}  // namespace zenvor::contour
