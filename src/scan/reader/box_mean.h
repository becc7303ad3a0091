#pragma once
// The mean over each pixel's square box of an 8-bit, one-channel picture, rounded to the
// nearest level: what cv::blur computes there, with the same borders and the same rounding,
// bit for bit. It stands in for the library's box filter, whose row sums run one pixel at a
// time on the SSE2 baseline the library is built for: here the row sums are built from
// windows doubling in width and the column sums run over whole rows, both plain loops the
// compiler turns into vector code. The registration's evidence map takes four of them.
#include <opencv2/core.hpp>

namespace zenvor::scan {

enum class BoxBorder {
    Reflect101,  // cv::BORDER_REFLECT_101, cv::blur's default
    Zero,        // cv::BORDER_CONSTANT with 0
};

struct BoxRows {
    int top = 0;
    int bottom = -1;  // one past the last row written; -1: the picture's last row
};

// `dst` (made CV_8UC1 of `src`'s size, and not `src` itself) gets the mean of the
// side x side box around each pixel of the rows asked for; its other rows are left as
// they were. A box over a region plus its border gives the same values inside, so the
// rows written are those a whole-picture filter gives. `side` is odd. A view is filtered
// as a picture of its own (the library's cv::BORDER_ISOLATED).
void BoxMean(const cv::Mat& src, cv::Mat& dst, int side, BoxBorder border, BoxRows rows = {});

}  // namespace zenvor::scan
