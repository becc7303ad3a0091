#pragma once
// Registration marks: finding the five nested squares, picking and ordering the
// four corners, checking them and warping the frame to the corrected sheet.
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/canny_edges.h"

namespace zenvor::scan {

enum class ScanDirection { Portrait = 0, LandscapeLeft = 1, FreePortrait = 2, FreeLandscape = 3 };

// Top-left, top-right, bottom-right, bottom-left.
using Corners = std::array<cv::Point2d, 4>;

// Receives the diagnostic line the landscape ordering writes; may be empty.
using LogLine = std::function<void(std::string_view)>;

// The mark search's working pictures and lists, kept by a caller between searches so
// that a run of frames (or of a still's rungs) of one size allocates them once, not
// once a frame: a fresh frame-sized picture costs the kernel a page fault every 4 KB.
// One per thread.
struct MarkSearchBuffers {
    cv::Mat grey, blurred, edges;
    CannyBuffers canny;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
};

// Centres of every contour with exactly five first-child levels below it, by y.
// `frame` is RGBA, or grey as the search's first step would make it.
// `buffers` may be null: fresh ones for this search.
std::vector<cv::Point2d> FindNestedSquares(const cv::Mat& frame, double cannyThreshold1,
                                           double cannyThreshold2, double blurSizeThreshold,
                                           MarkSearchBuffers* buffers = nullptr);

std::optional<Corners> ArrangeNestedSquarePointsInClockWiseOrder(
    const std::vector<cv::Point2d>& centres, ScanDirection direction, const LogLine& log = {});

std::optional<Corners> CheckNestedSquaresPositions(const std::optional<Corners>& corners,
                                                   double width, double height,
                                                   ScanDirection direction);

// The four corner marks in clockwise order, top-left first, chosen as a sheet seen in
// any perspective has them: four marks spanning a convex quadrilateral whose top line
// lies above its bottom one in the frame, and the fifth landing, on the sheet they
// span, across the middle of its upper half (the one nearest the middle when more
// than one choice does). Strong perspective, which swaps the distance ranks
// ArrangeNestedSquarePointsInClockWiseOrder goes by, leaves this unchanged. Nullopt
// for any other count, an upside-down sheet, or no such choice.
std::optional<Corners> OrderMarksInPerspective(const std::vector<cv::Point2d>& marks);

// The warp's homography from the frame to the corrected sheet: the same float corners
// and target the warp uses, so a point mapped with it lands where the sheet read has it.
cv::Matx33d FrameToSheet(const Corners& corners);

// How many first-child levels nest below contour `i`: a printed mark's outermost
// contour has kMarkDepth (three closed edge lines, each an outer and an inner contour).
constexpr int kMarkDepth = 5;
int FirstChildDepth(const std::vector<cv::Vec4i>& hierarchy, int i);

// The 640 x 497 corrected sheet picture.
cv::Mat TransformRawMatrix(const cv::Mat& frame, const Corners& corners);
// Empty matrix for an empty point list; the list must otherwise hold four points.
cv::Mat TransformMatrix(const cv::Mat& frame, const std::vector<cv::Point2d>& corners,
                        cv::Point2d borderSpace);

}  // namespace zenvor::scan
