#pragma once
// The misread guard: after the five marks are ordered and the sheet is warped, and
// before anything is graded, a frame is kept only when its geometry is that of a
// real sheet. Every test uses only what any printable form has: four corner marks
// spanning a 640 : 497.657 rectangle, an orientation mark that of the five is the
// nearest to their mean with the upper corners next, and a dark centre square in
// every mark. Two misreads pass the ordering and fail here: a fifth "mark" that is
// not one (the paper's own outline nesting five deep when a real mark's nesting
// breaks), and strong perspective swapping the distance ranks of an upper and a
// lower corner, which warps the sheet a quarter turn off.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/marks.h"

namespace zenvor::scan {

// Why the frame is no sheet ("guard: ..."), or nullopt when it passes. `marks` are
// the five centres found, `corners` the four picked from them in clockwise order,
// `corrected` the 640 x 497 RGBA warp by those corners.
std::optional<std::string> SheetGuardRejects(const std::vector<cv::Point2d>& marks,
                                             const Corners& corners, const cv::Mat& corrected);

// The same, with the corner marks' centre squares measured on the frame itself (patches
// warped around each corner mark, wholly in view), so that a small centre
// square is not lost to the corrected picture's edge. The readers use this one.
std::optional<std::string> SheetGuardRejectsFrame(const std::vector<cv::Point2d>& marks,
                                                  const Corners& corners, const cv::Mat& frame);

// The guard's tests of the marks' geometry alone (count, convexity, proportions, the
// orientation mark's rank), without looking at the picture.
std::optional<std::string> SheetGeometryFault(const std::vector<cv::Point2d>& marks,
                                              const Corners& corners);

// Each turn of top-left, top-right, bottom-right, bottom-left bends the same way
// (clockwise with y down): a convex quadrilateral in that order.
bool IsClockwiseConvex(const Corners& corners);

struct QuadProportions {
    double aspect = 0;     // mean width over mean height, as a part of 640 : 497.657
    double sideRatio = 0;  // the larger of long over short for the two pairs of opposite sides
};
QuadProportions ProportionsOf(const Corners& corners);

// The one mark of the five that is no corner, in corrected-sheet coordinates (the
// warp's homography applied to it); nullopt when every mark is a corner.
std::optional<cv::Point2d> OrientationMarkOnSheet(const std::vector<cv::Point2d>& marks,
                                                  const Corners& corners);

// At each corner of the corrected picture, where a corner mark's centre square lands:
// the mean grey of a small window there over the lightest such window on the
// diagonal into the sheet (which crosses the mark's light ring and the paper beyond
// it). Top-left, top-right, bottom-right, bottom-left; near 1 for paper.
std::array<double, 4> CornerDarkness(const cv::Mat& corrected);
// The same on patches warped straight from `frame` around each corner-mark centre,
// each window centred on the mark centre.
std::array<double, 4> CornerDarknessInFrame(const cv::Mat& frame, const Corners& corners);

}  // namespace zenvor::scan
