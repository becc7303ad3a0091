#include "scan/reader/guard.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "scan/reader/layout.h"

namespace zenvor::scan {
namespace {

// A quarter-turn warp sees the sheet's sides swapped, 1 / 1.654 of its proportions
// (640 : 497.657 squared); a true sheet tilted 30 degrees about both axes stays within
// 0.87 .. 1.14, at 40 degrees within 0.78 .. 1.27. The bounds sit between the two.
constexpr double kMinAspect = 0.8;
constexpr double kMaxAspect = 1.25;
// Perspective makes opposite sides differ; 1.43 needs 40 degrees of tilt both ways
// at a normal focal length. A fifth "mark" taken for a corner gives 2.5 and more.
constexpr double kMaxSideRatio = 2.0;
// A corner mark's centre square is ink inside a light ring: at each corner of the
// sheet the corner window is compared with the lightest window on the diagonal into
// the sheet, which crosses the ring and the paper beyond the mark. Paper there (a
// corner that is no mark) stays within noise of 1 whatever the light; ink faded to
// the least contrast at which the mark's edges are still found stays below 0.85.
constexpr double kMaxCornerDarkness = 0.9;
constexpr int kCornerWindow = 3;    // pixels, centred on the mark's centre where it can be
constexpr int kDiagonalReach = 48;  // pixels along each axis: past the ring of any usable mark

double Cross(cv::Point2d a, cv::Point2d b, cv::Point2d c) {
    const cv::Point2d u = b - a, v = c - b;
    return u.x * v.y - u.y * v.x;
}

// The sheet's corners as the warp places them.
std::array<cv::Point2d, 4> SheetCorners() {
    return {cv::Point2d(0, 0), cv::Point2d(kSheetWidth, 0), cv::Point2d(kSheetWidth, kWarpHeight),
            cv::Point2d(0, kWarpHeight)};
}

// Mean grey of the window centred at `at` (sub-pixel) of a grey picture.
double WindowMean(const cv::Mat& grey, cv::Point2f at) {
    cv::Mat window;
    cv::getRectSubPix(grey, cv::Size(kCornerWindow, kCornerWindow), at, window, CV_32F);
    return cv::mean(window)[0];
}

// The corner window over the lightest window on the diagonal, for a mark centre at
// `at` going inwards by `way` (each of x and y +1 or -1).
double Darkness(const cv::Mat& grey, cv::Point2f at, cv::Point2f way) {
    const double corner = WindowMean(grey, at);
    double lightest = corner;
    for (int t = 1; t <= kDiagonalReach; ++t)
        lightest = std::max(lightest, WindowMean(grey, at + way * static_cast<float>(t)));
    return lightest > 0 ? corner / lightest : 1;
}

// Inwards from each corner: top-left, top-right, bottom-right, bottom-left.
constexpr float kWays[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

std::array<double, 4> DarknessAt(const cv::Mat& picture, const std::array<cv::Point2f, 4>& centres) {
    cv::Mat grey;
    cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
    std::array<double, 4> darkness{};
    for (int i = 0; i < 4; ++i)
        darkness[i] = Darkness(grey, centres[i], cv::Point2f(kWays[i][0], kWays[i][1]));
    return darkness;
}

// The patch of sheet around a corner-mark centre that the darkness test reads: the
// centre window and the diagonal inwards, warped straight from the frame so that the
// whole centre square is in view, also where it lies past the corrected picture's edge.
cv::Mat CornerPatch(const cv::Mat& frame, const cv::Matx33d& frameToSheet, cv::Point2f centre,
                    cv::Point2f way, cv::Point2f& centreInPatch) {
    const int margin = kCornerWindow;
    const int side = kDiagonalReach + 2 * margin + 1;
    const cv::Point2f origin(std::floor(centre.x) - margin - (way.x < 0 ? kDiagonalReach : 0),
                             std::floor(centre.y) - margin - (way.y < 0 ? kDiagonalReach : 0));
    const cv::Matx33d shift(1, 0, -origin.x, 0, 1, -origin.y, 0, 0, 1);
    cv::Mat patch;
    cv::warpPerspective(frame, patch, cv::Mat(shift * frameToSheet), cv::Size(side, side), cv::INTER_LINEAR);
    centreInPatch = centre - origin;
    return patch;
}

// The print's own rule in sheet coordinates: the orientation mark nearest to the
// mean of the five, both upper corners nearer than both lower ones.
std::optional<std::string> OrientationRankFault(cv::Point2d orientation) {
    const auto s = SheetCorners();
    const cv::Point2d mean = (s[0] + s[1] + s[2] + s[3] + orientation) / 5.0;
    const auto d = [&](cv::Point2d p) { return std::hypot(p.x - mean.x, p.y - mean.y); };
    const double upperFar = std::max(d(s[0]), d(s[1]));
    const double upperNear = std::min(d(s[0]), d(s[1]));
    if (!(upperFar < std::min(d(s[2]), d(s[3]))))
        return "guard: orientation mark not in the upper half";
    if (!(d(orientation) < upperNear)) return "guard: orientation mark not nearest the centre";
    return std::nullopt;
}

constexpr const char* kCornerNames[4] = {"top-left", "top-right", "bottom-right", "bottom-left"};

}  // namespace

bool IsClockwiseConvex(const Corners& c) {
    for (int i = 0; i < 4; ++i)
        if (!(Cross(c[i], c[(i + 1) % 4], c[(i + 2) % 4]) > 0)) return false;
    return true;
}

QuadProportions ProportionsOf(const Corners& c) {
    const double top = cv::norm(c[1] - c[0]), right = cv::norm(c[2] - c[1]);
    const double bottom = cv::norm(c[3] - c[2]), left = cv::norm(c[0] - c[3]);
    const auto ratio = [](double a, double b) { return std::max(a, b) / std::min(a, b); };
    QuadProportions p;
    p.aspect = ((top + bottom) / (left + right)) / (kSheetWidth / kWarpHeight);
    p.sideRatio = std::max(ratio(top, bottom), ratio(left, right));
    return p;
}

std::optional<cv::Point2d> OrientationMarkOnSheet(const std::vector<cv::Point2d>& marks,
                                                  const Corners& corners) {
    // The corners are copies of four of the marks; the fifth is the one left over.
    std::array<bool, 4> matched{};
    std::optional<cv::Point2d> orientation;
    for (const cv::Point2d& m : marks) {
        bool corner = false;
        for (int i = 0; i < 4 && !corner; ++i)
            if (!matched[i] && corners[i] == m) matched[i] = corner = true;
        if (!corner) orientation = m;
    }
    if (!orientation) return std::nullopt;
    const cv::Vec3d v = FrameToSheet(corners) * cv::Vec3d(orientation->x, orientation->y, 1);
    return cv::Point2d(v[0] / v[2], v[1] / v[2]);
}

std::array<double, 4> CornerDarkness(const cv::Mat& corrected) {
    // The window nearest each corner that lies wholly inside the picture.
    const float h = (kCornerWindow - 1) / 2.0f;
    const float right = static_cast<float>(corrected.cols) - 1 - h;
    const float bottom = static_cast<float>(corrected.rows) - 1 - h;
    return DarknessAt(corrected, {cv::Point2f(h, h), cv::Point2f(right, h), cv::Point2f(right, bottom),
                                  cv::Point2f(h, bottom)});
}

std::array<double, 4> CornerDarknessInFrame(const cv::Mat& frame, const Corners& corners) {
    const cv::Matx33d frameToSheet = FrameToSheet(corners);
    const auto sheet = SheetCorners();
    const int code = frame.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY;
    std::array<double, 4> darkness{};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f way(kWays[i][0], kWays[i][1]);
        cv::Point2f centre;
        const cv::Mat patch = CornerPatch(frame, frameToSheet, cv::Point2f(sheet[i]), way, centre);
        cv::Mat grey;
        cv::cvtColor(patch, grey, code);
        darkness[i] = Darkness(grey, centre, way);
    }
    return darkness;
}

std::optional<std::string> SheetGeometryFault(const std::vector<cv::Point2d>& marks, const Corners& corners) {
    if (marks.size() != 5) return "guard: " + std::to_string(marks.size()) + " marks, need 5";
    if (!IsClockwiseConvex(corners)) return "guard: corners not a convex clockwise quadrilateral";
    const QuadProportions p = ProportionsOf(corners);
    if (p.sideRatio > kMaxSideRatio || p.aspect < kMinAspect || p.aspect > kMaxAspect)
        return "guard: sheet proportions implausible";
    const auto orientation = OrientationMarkOnSheet(marks, corners);
    if (!orientation) return "guard: no orientation mark besides the corners";
    return OrientationRankFault(*orientation);
}

namespace {

std::optional<std::string> DarknessFault(const std::array<double, 4>& darkness) {
    for (int i = 0; i < 4; ++i)
        if (!(darkness[i] < kMaxCornerDarkness))
            return std::string("guard: no dark mark centre at the ") + kCornerNames[i] + " corner";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SheetGuardRejects(const std::vector<cv::Point2d>& marks,
                                             const Corners& corners, const cv::Mat& corrected) {
    if (auto fault = SheetGeometryFault(marks, corners)) return fault;
    if (corrected.empty()) return "guard: no corrected sheet";
    return DarknessFault(CornerDarkness(corrected));
}

std::optional<std::string> SheetGuardRejectsFrame(const std::vector<cv::Point2d>& marks,
                                                  const Corners& corners, const cv::Mat& frame) {
    if (auto fault = SheetGeometryFault(marks, corners)) return fault;
    if (frame.empty()) return "guard: no frame";
    return DarknessFault(CornerDarknessInFrame(frame, corners));
}

}  // namespace zenvor::scan
