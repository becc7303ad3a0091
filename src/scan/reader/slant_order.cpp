#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "scan/reader/layout.h"
#include "scan/reader/marks.h"

namespace zenvor::scan {
namespace {

// Where the orientation mark may land on the corrected sheet: across its middle half,
// from above the top mark line down to the sheet's middle.
constexpr double kOrientationMaxOffCentre = 0.25 * kSheetWidth;
constexpr double kOrientationHighest = -0.4 * kWarpHeight;
constexpr double kOrientationLowest = 0.5 * kWarpHeight;

double Cross(cv::Point2d o, cv::Point2d a, cv::Point2d b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Four points in clockwise order (y down), or nullopt when they make no convex quadrilateral.
std::optional<Corners> ClockwiseConvex(std::array<cv::Point2d, 4> p) {
    const cv::Point2d c = (p[0] + p[1] + p[2] + p[3]) * 0.25;
    std::sort(p.begin(), p.end(), [&](cv::Point2d a, cv::Point2d b) {
        return std::atan2(a.y - c.y, a.x - c.x) < std::atan2(b.y - c.y, b.x - c.x);
    });
    for (int i = 0; i < 4; ++i)
        if (!(Cross(p[i], p[(i + 1) % 4], p[(i + 2) % 4]) > 0)) return std::nullopt;
    return Corners{p[0], p[1], p[2], p[3]};
}

// The orientation mark on the sheet the corners span.
cv::Point2d OnSheet(const Corners& corners, cv::Point2d mark) {
    const cv::Vec3d v = FrameToSheet(corners) * cv::Vec3d(mark.x, mark.y, 1);
    return {v[0] / v[2], v[1] / v[2]};
}

}  // namespace

std::optional<Corners> OrderMarksInPerspective(const std::vector<cv::Point2d>& marks) {
    if (marks.size() != 5) return std::nullopt;
    std::optional<Corners> best;
    double bestOff = kOrientationMaxOffCentre;
    for (size_t o = 0; o < marks.size(); ++o) {
        std::array<cv::Point2d, 4> rest;
        for (size_t i = 0, k = 0; i < marks.size(); ++i)
            if (i != o) rest[k++] = marks[i];
        const auto cycle = ClockwiseConvex(rest);
        if (!cycle) continue;
        for (int turn = 0; turn < 4; ++turn) {
            const Corners c{(*cycle)[turn], (*cycle)[(turn + 1) % 4], (*cycle)[(turn + 2) % 4],
                            (*cycle)[(turn + 3) % 4]};
            // Upright: the top mark line above the bottom one in the frame.
            if (!(c[0].y + c[1].y < c[2].y + c[3].y)) continue;
            const cv::Point2d at = OnSheet(c, marks[o]);
            const double off = std::abs(at.x - kSheetWidth / 2.0);
            if (at.y < kOrientationHighest || at.y > kOrientationLowest || !(off < bestOff)) continue;
            best = c;
            bestOff = off;
        }
    }
    return best;
}

}  // namespace zenvor::scan
