/*
 * Picks four corner marks out of five and warps the frame with them. ChooseCorners measures all
 * ten pairs, takes the two shortest and treats the mark they share as the one that is no corner;
 * the other ends of those pairs and the two remaining marks become the corners. CorrectPerspective
 * relies on the order in which ChooseCorners fills p1Point to p4Point.
 */
#include "contour_reader/corner_choice.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "contour_reader/contour_marks.h"

namespace zenvor::contour {
namespace {

// The pairs in the order of their names AB .. DE, as positions in FiveMarks.
constexpr std::array<std::array<int, 2>, 10> kPairs{{
    {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}};

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void RemoveFirst(std::vector<int>& list, int value) {
    if (auto it = std::find(list.begin(), list.end(), value); it != list.end()) list.erase(it);
}

// Positions of the records in `mydistance`, shortest distance first, ties in list order.
std::vector<size_t> SortedByDistance(const std::vector<distanceClass>& mydistance) {
    std::vector<size_t> order(mydistance.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return mydistance[a].distance < mydistance[b].distance;
    });
    return order;
}

}  // namespace

CornerChoice ChooseCorners(const FiveMarks& marks, const std::vector<cv::Point2d>& centres,
                           std::vector<distanceClass>& mydistance) {
    CornerChoice choice;
    for (size_t k = 0; k < kPairs.size(); ++k) {
        const int first = marks[kPairs[k][0]], second = marks[kPairs[k][1]];
        choice.distances[k] = cv_distance(centres.at(first), centres.at(second));
        mydistance.push_back({choice.distances[k], {first, second}});
    }

    const std::vector<size_t> sorted = SortedByDistance(mydistance);
    const distanceClass& s0 = mydistance.at(sorted.at(0));
    // A reference, since the shared index is removed from the stored record itself. Nothing may be
    // appended to `mydistance` while s0 and s1 are in use.
    distanceClass& s1 = mydistance.at(sorted.at(1));
    const int s = s0.itemList.at(0), t = s0.itemList.at(1);
    const bool sharesS = Contains(s1.itemList, s);
    // With the shortest pair {3, 7} and the next {7, 9}, shared is 7, other is 3 and q becomes 9.
    // If the pairs have no mark in common, t counts as shared.
    const int shared = sharesS ? s : t;
    const int other = sharesS ? t : s;

    RemoveFirst(s1.itemList, shared);
    const int q = s1.itemList.at(0);

    std::vector<int> rest(marks.begin(), marks.end());
    for (int used : {other, shared, q}) RemoveFirst(rest, used);
    const int r0 = rest.at(0), r1 = rest.at(1);
    const cv::Point2d otherCentre = centres.at(other);
    const bool r0Near = cv_distance(otherCentre, centres.at(r0)) <
                        cv_distance(otherCentre, centres.at(r1));
    // The two marks left over are told apart by their distance to `other`; at equal distances r1
    // counts as the near one.
    const int nearIndex = r0Near ? r0 : r1;
    const int farIndex = r0Near ? r1 : r0;

    choice.corners = {centres.at(q), otherCentre, centres.at(farIndex), centres.at(nearIndex)};
    return choice;
}

cv::Mat CorrectPerspective(const cv::Mat& rgbaMat, const SheetCorners& c, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const cv::Point2f from[4] = {cv::Point2f(c.p1Point), cv::Point2f(c.p2Point),
                                 cv::Point2f(c.p3Point), cv::Point2f(c.p4Point)};
    // Entry by entry the targets of p1Point to p4Point; reordering one array without the other
    // would twist the picture.
    const cv::Point2f to[4] = {{w, 0}, {0, h}, {0, 0}, {w, h}};
    cv::Mat outputMat;
    cv::warpPerspective(rgbaMat, outputMat, cv::getPerspectiveTransform(from, to), rgbaMat.size(),
                        cv::INTER_LINEAR);
    // Row y moves to rows - 1 - y, so in a 720-row picture the corner sent to row 640 ends in row
    // 79.
    cv::flip(outputMat, outputMat, 0);
    return outputMat;
}

}  // namespace zenvor::contour
