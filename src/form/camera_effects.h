#pragma once
// What a hand-held phone adds to a frame beyond defocus and noise: the smear of a hand
// that shakes while the shutter is open, and a lamp's reflection on glossy paper.
#include <opencv2/core.hpp>

namespace zenvor::form {

// A straight smear `lengthPx` long at `angle` radians: a CV_32FC1 kernel summing to 1,
// odd-sided, its centre on the smear's middle.
cv::Mat MotionBlurKernel(double lengthPx, double angle);

// A specular spot: adds `level` (8-bit levels) at `centre`, falling off as a Gaussian of
// `sigmaPx`, to every channel of a CV_32FC3 picture. The light comes off the paper's
// surface, not from its print, so ink under the spot brightens as much as paper.
void AddGlare(cv::Mat& lit, cv::Point2d centre, double sigmaPx, double level);

}  // namespace zenvor::form
