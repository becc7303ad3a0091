/*
 * Supplies the geometry of the mark search: the nesting test, a contour's centre and the distance
 * between two centres.
 */
#include "contour_reader/contour_marks.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

namespace zenvor::contour {
namespace {

constexpr int kMarkDepth = 5;
constexpr int kFirstChild = 2;

}  // namespace

bool IsRegistrationMark(const Hierarchy& hierarchy, int index) {
    int depth = 0;
    for (int c = hierarchy.at(index)[kFirstChild]; c >= 0; c = hierarchy.at(c)[kFirstChild]) {
        // A sixth level ends the walk at once, so a deeper nest is no mark. An index outside the
        // hierarchy throws from at().
        if (++depth > kMarkDepth) return false;
    }
    return depth == kMarkDepth;
}

cv::Point2d ContourCentre(const std::vector<cv::Point>& contour) {
    const cv::Moments m = cv::moments(contour);
    // Zero area occurs with single points and straight lines, for example.
    if (m.m00 != 0) return {m.m10 / m.m00, m.m01 / m.m00};
    if (contour.empty()) return {0, 0};
    cv::Point2d sum(0, 0);
    for (const cv::Point& p : contour) sum += cv::Point2d(p.x, p.y);
    return sum / static_cast<double>(contour.size());
}

float cv_distance(cv::Point2d p, cv::Point2d q) {
    const double dx = p.x - q.x, dy = p.y - q.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace zenvor::contour
