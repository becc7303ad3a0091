#pragma once
// The mark search on a half-size copy first. Canny and the contour tree over a whole
// frame are most of a frame's reading; on a copy of a quarter of its pixels they cost a
// quarter. Each mark found there is then measured on the frame itself, the same search
// over a small window around it, so that its centre is the one the whole-frame search
// would give: the copy only says where to look. When the copy does not hold five marks
// the frame confirms one by one, the caller searches the whole frame as before.
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/marks.h"

namespace zenvor::scan {

// The working pictures of one coarse search, kept across frames by the caller.
struct CoarseSearchBuffers {
    cv::Mat grey, half;       // the frame in grey, whole and at half size
    MarkSearchBuffers coarse; // the search on it
    MarkSearchBuffers window; // the searches around each mark on the frame
};

// Five mark centres in frame pixels, by y, each found once in its window on the frame;
// nullopt otherwise. `buffers` may be null: fresh ones for this search.
std::optional<std::vector<cv::Point2d>> FindMarksCoarseFirst(const cv::Mat& frame, double cannyThreshold1,
                                                             double cannyThreshold2, double blurSizeThreshold,
                                                             CoarseSearchBuffers* buffers = nullptr);

}  // namespace zenvor::scan
