#pragma once
// How dark a spot of the sheet is against the paper around it: the measure the misread
// guard (reading_guard.h) and the darkness reading (darkness.h) share.
#include <array>

#include <opencv2/core.hpp>

namespace zenvor::scan {

// The red levels at a bubble: the mean of the disc of `radius` at `centre`, and the
// paper around it, the median of the box `around` (clipped to the picture) beyond
// `reach` of the centre. On a ramp of light (a shadow's edge, a glare's skirt) that
// median is the paper's level at the centre. Red, since the pink drop-out print
// vanishes in it and pencil does not: `red` is the red channel, or the RGBA sheet
// itself, whose red (its first channel) is read in place.
struct SpotLevels {
    double inside = 0;
    double paper = 0;
};
SpotLevels LevelsAt(const cv::Mat& red, cv::Point centre, int radius, int reach, const cv::Rect& around);

// How dark a spot is: its paper less its inside, over that paper or `sheetPaper`
// (the sheet's usual paper level), whichever is darker. Shadow and dim light scale
// paper and pencil alike; glare adds the same light to both, so the difference keeps
// its size against the paper that is not under the glare. 0 for paper, below 0 for
// a middle lighter than the paper around it.
double Darkness(const SpotLevels& levels, double sheetPaper);

using BubbleLevels = std::array<SpotLevels, 5>;  // per option A..E of a question

}  // namespace zenvor::scan
