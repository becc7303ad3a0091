#pragma once
// The readers' statistics of one 8-bit channel over a small region of the sheet: a
// histogram of a box (less a disc around a point), a value by rank in it, the mean of a
// disc. They read the first channel of every pixel in place, so that the red of an RGBA
// sheet is measured without parting its planes first (a full pass and a 318 KB plane per
// picture for a few hundred boxes of it), and walk each row's span of the region rather
// than testing every pixel of a box against its bounds and the disc. Their results are
// those of the plain per-pixel loops they replace, to the bit (channel_stats_test).
#include <array>

#include <opencv2/core.hpp>

namespace zenvor::scan {

// How many pixels of a region hold each value.
struct ChannelCounts {
    std::array<int, 256> counts{};
    int total = 0;
};

// The first channel of an 8-bit `picture` (1 to 4 channels) over `box`, clipped to the
// picture, leaving out the pixels nearer to `centre` than `beyond` (none for 0).
ChannelCounts CountInBox(const cv::Mat& picture, const cv::Rect& box, cv::Point centre = {}, int beyond = 0);

// The value of rank `rank` (0-based, in ascending order) of the counts; 255 past the last.
int ValueAtRank(const ChannelCounts& counts, int rank);

// The `part` percentile (the value of rank part x (total - 1), truncated) of `CountInBox`;
// 0 for a region with no pixel in the picture.
double PercentileInBox(const cv::Mat& picture, const cv::Rect& box, double part, cv::Point centre = {},
                       int beyond = 0);

// The mean of the first channel over the pixels of the picture within `radius` of `centre`
// (dx² + dy² <= radius²); `outside` when there is none.
double MeanInDisc(const cv::Mat& picture, cv::Point centre, int radius, double outside);

}  // namespace zenvor::scan
