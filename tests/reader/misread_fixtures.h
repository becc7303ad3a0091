#pragma once
// Frames that the reading rules alone misread, for the guard and still-photo tests.
#include <opencv2/core.hpp>

#include "fixtures.h"

namespace zenvor::scan::testing {

// The sheet on a sheet of paper on a dark table, with the bottom-right corner mark's
// light ring bridged by a stray stroke of ink: that mark nests only three levels, the
// paper's outline (outer and inner edge, then the broken mark) nests five, and its
// centroid joins the four good marks.
struct TableScene {
    SheetScene sheet;              // scale, margin (here: paper beyond the marks) and print
    double tableMargin = 40;       // frame pixels of table around the paper
    bool breakMark = true;         // bridge the bottom-right mark's ring
    bool oblongMark = false;       // and add an ink bar to its right, so that it is no
                                   // square either and nothing can stand in for the outline
};
inline const cv::Scalar kTable(60, 50, 40, 255);

cv::Mat DrawSheetOnTable(const TableScene& scene);
// Where a sheet point lands in that frame.
cv::Point2d TableSceneToFrame(const TableScene& scene, cv::Point2d sheetPoint);

// A camera pose: the sheet turned about the horizontal axis (tiltX), the vertical axis
// (tiltY) and the view axis (roll), degrees, seen by a pinhole camera whose focal
// length is the output frame's width, the marked area `across` of that width.
struct CameraPose {
    double rollDeg = 0;
    double tiltXDeg = 0;
    double tiltYDeg = 0;
    double across = 0.55;
};

// The squarely seen frame of `scene` as the camera sees it at `pose`, in a frame of
// `size` (paper colour outside); `sheetToFrame` receives the sheet-to-frame mapping.
cv::Mat Photograph(const SheetScene& scene, const CameraPose& pose, cv::Size size,
                   cv::Matx33d* sheetToFrame = nullptr);

cv::Point2d Apply(const cv::Matx33d& h, cv::Point2d p);

}  // namespace zenvor::scan::testing
