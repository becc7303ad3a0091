#pragma once
// Registration marks found by contour nesting on an edge picture: a mark is a
// contour with exactly five levels of first children below it.
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::contour {

// findContours' hierarchy: (next, previous, first child, parent), -1 for none.
using Hierarchy = std::vector<cv::Vec4i>;

// True when following contour `index`'s first-child link five times reaches a
// contour without a child. Siblings are not looked at.
bool IsRegistrationMark(const Hierarchy& hierarchy, int index);

// The centroid (m10 / m00, m01 / m00). A contour without area has none; it gets
// the mean of its points so that distances to it stay finite and sortable.
cv::Point2d ContourCentre(const std::vector<cv::Point>& contour);

// Euclidean distance formed in double precision, returned in single precision.
float cv_distance(cv::Point2d p, cv::Point2d q);

}  // namespace zenvor::contour
