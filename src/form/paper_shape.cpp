#include "form/paper_shape.h"

#include <algorithm>
#include <cmath>

namespace zenvor::form {
namespace {

// A matte sheet lit from about 55 degrees up: the light it gets changes by about 0.7
// of the slope its face turns toward the light (a face rising toward the light turns
// away from it).
constexpr double kShadeGain = 0.7;
constexpr double kSlopeStepMm = 0.5;

// Height of one bend at t, the position along its axis as a part of the sheet (0..1).
double Profile(const PaperBend& bend, double t) {
    switch (bend.kind) {
        case PaperBend::Kind::Bow: return bend.heightMm * 4 * t * (1 - t);
        case PaperBend::Kind::Lift: {
            const double fromEdge = bend.farEdge ? 1 - t : t;
            const double s = std::max(0.0, 1 - fromEdge / bend.reach);
            return bend.heightMm * s * s;
        }
        case PaperBend::Kind::Fold: return bend.heightMm * (1 - std::abs(2 * t - 1));
    }
    return 0;
}

}  // namespace

double PaperShape::HeightMm(cv::Point2d p) const {
    double height = 0;
    for (const PaperBend& bend : bends) {
        const double t = bend.alongX ? p.x / paperMm.width : p.y / paperMm.height;
        height += Profile(bend, std::clamp(t, 0.0, 1.0));
    }
    return height;
}

double PaperShape::Shade(cv::Point2d p) const {
    if (flat()) return 1;
    const double d = kSlopeStepMm;
    const double dx = (HeightMm(p + cv::Point2d(d, 0)) - HeightMm(p - cv::Point2d(d, 0))) / (2 * d);
    const double dy = (HeightMm(p + cv::Point2d(0, d)) - HeightMm(p - cv::Point2d(0, d))) / (2 * d);
    return 1 - kShadeGain * (dx * lightWay.x + dy * lightWay.y);
}

}  // namespace zenvor::form
