#pragma once
// A sheet that is not flat: how far each point of the paper stands off its plane,
// toward the camera, and how that tilts the paper toward or away from the light.
// Each bend runs along one axis of the paper, as paper bends: a bow across the whole
// sheet, one edge curled up, a fold across the middle.
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::form {

struct PaperBend {
    enum class Kind { Bow, Lift, Fold };
    Kind kind = Kind::Bow;
    bool alongX = true;     // the height changes with x (the bend's lines run along y)
    bool farEdge = true;    // Lift: the edge at the axis's end (right or bottom), else its start
    double heightMm = 0;    // Bow: at the middle; Lift: at the edge; Fold: at the crease (negative: away)
    double reach = 0.25;    // Lift: part of the sheet's extent, from the edge, that curls
};

struct PaperShape {
    cv::Size2d paperMm{210, 297};
    std::vector<PaperBend> bends;
    cv::Point2d lightWay{1, 0};  // where the light comes from, in the paper's plane (unit)

    bool flat() const { return bends.empty(); }
    // Height toward the camera at a paper position, mm; positions past the paper's edge
    // take the height at the edge.
    double HeightMm(cv::Point2d paperMm) const;
    // Light falling on the paper there as a part of what flat paper gets: a face turned
    // toward the light is brighter.
    double Shade(cv::Point2d paperMm) const;
};

}  // namespace zenvor::form
