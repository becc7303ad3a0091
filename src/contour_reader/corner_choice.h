#pragma once
// Which four of five registration marks are the sheet's corners, chosen from the
// distances between their centres, and the warp of the frame onto a rectangle.
#include <array>
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::contour {

// One pair of marks and the distance between their centres.
struct distanceClass {
    float distance = 0;
    std::vector<int> itemList;  // the two contour indices of the pair
};

// Contour indices of the first five marks of a search: A, B, C, D, E.
using FiveMarks = std::array<int, 5>;

// The ten distances, in the order AB, AC, AD, AE, BC, BD, BE, CD, CE, DE.
using MarkDistances = std::array<float, 10>;

struct SheetCorners {
    cv::Point2d p1Point;  // goes to (width, 0)
    cv::Point2d p2Point;  // goes to (0, height)
    cv::Point2d p3Point;  // goes to (0, 0)
    cv::Point2d p4Point;  // goes to (width, height)
};

struct CornerChoice {
    MarkDistances distances{};
    SheetCorners corners;
};

// Appends the ten pair records of `marks` to `mydistance`, sorts every record it
// holds (earlier ones included) and picks the corners from the two shortest
// pairs. The second shortest record loses its shared index in place. `centres`
// is indexed by contour; an index it does not hold, or a record left without
// the indices the choice needs, throws std::out_of_range.
CornerChoice ChooseCorners(const FiveMarks& marks, const std::vector<cv::Point2d>& centres,
                           std::vector<distanceClass>& mydistance);

// The frame warped so that the corners land on the rectangle's corners, at the
// frame's size, then flipped about the horizontal axis.
cv::Mat CorrectPerspective(const cv::Mat& rgbaMat, const SheetCorners& corners, int width,
                           int height);

}  // namespace zenvor::contour
