#pragma once
// The mark search on a half-size copy first. Canny and the contour tree over a whole
// frame are most of a frame's reading; on a copy of a quarter of its pixels they cost a
// quarter. Each mark found there is then measured on the frame itself, the same search
// over a small window around it, so that its centre is the one the whole-frame search
// would give: the copy only says where to look. When the copy does not hold five marks
// the frame confirms one by one, the whole frame is searched as before.
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/marks.h"

namespace zenvor::scan {

// The working pictures of one coarse search, kept across frames by the caller.
struct CoarseSearchBuffers {
    cv::Mat grey, half;       // the frame in grey, whole and at half size
    MarkSearchBuffers coarse; // the search on the copy
    MarkSearchBuffers window; // the searches around each mark on the frame
    MarkSearchBuffers whole;  // the search of the whole frame when the copy's fails
};

struct FoundMarks {
    std::vector<cv::Point2d> centres;  // by y, frame pixels: FindNestedSquares' own
    bool fromCopy = false;             // the copy found them and the frame confirmed each
};

// The mark centres of `frame`, as FindNestedSquares finds them: from the half-size copy
// when it holds five marks the frame confirms one by one in its windows, otherwise
// from the whole frame (its grey picture made once for both). `buffers` may be null:
// fresh ones for this search.
FoundMarks FindMarksCoarseFirst(const cv::Mat& frame, double cannyThreshold1, double cannyThreshold2,
                                double blurSizeThreshold, CoarseSearchBuffers* buffers = nullptr);

}  // namespace zenvor::scan
