#pragma once
// Whole-picture passes over an 8-bit RGB or RGBA picture, read in place. Each replaces a
// chain of library calls that parts the planes and then passes over them once or twice
// more (cv::split, cv::max, cv::minMaxLoc, cv::bitwise_and, cv::compare), several times
// the work on the reader's 640 x 497 sheets; each gives the chain's result to the bit
// (rgba_passes_test). RGBA rows go by blocks of a fixed count of pixels, a loop of known
// length that the compiler vectorises at its cheapest setting too, on any target.
#include <opencv2/core.hpp>

namespace zenvor::scan {

// The brightest of the red, green and blue of any pixel: the maximum of
// max(R, max(G, B)), as cv::minMaxLoc over it finds.
int BrightestOf(const cv::Mat& rgb);

// The brightest of the red, green and blue of every pixel (CV_8UC1).
cv::Mat BrightestChannel(const cv::Mat& rgb);

// 255 where a pixel's green and blue are both 255 (a binarised sheet's painted blobs),
// else 0 (CV_8UC1).
cv::Mat PaintedMask(const cv::Mat& rgb);

}  // namespace zenvor::scan
