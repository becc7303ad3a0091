#include "scan/reader/mark_completion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "scan/reader/guard.h"
#include "scan/reader/layout.h"

namespace zenvor::scan {
namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Mean grey of the square of side `side` centred at `centre`, as far as it lies in the
// picture; -1 when none of it does.
double BoxMean(const cv::Mat& grey, cv::Point2d centre, double side) {
    const int x0 = std::max(0, static_cast<int>(std::lround(centre.x - side / 2)));
    const int y0 = std::max(0, static_cast<int>(std::lround(centre.y - side / 2)));
    const int x1 = std::min(grey.cols, static_cast<int>(std::lround(centre.x + side / 2)) + 1);
    const int y1 = std::min(grey.rows, static_cast<int>(std::lround(centre.y + side / 2)) + 1);
    if (x0 >= x1 || y0 >= y1) return -1;
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = x0; x < x1; ++x) sum += row[x];
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

// The middle of a candidate over the paper around it: a solid or blurred mark is dark in
// its middle, whatever its ring has become, against the paper it is printed on. The paper
// is the median of eight small windows around it, beyond its corners and clear of the code
// cells beside the top corner marks, so that one dark neighbour does not count.
double InkOverPaper(const cv::Mat& grey, cv::Point2d centre, double side) {
    const double middle = BoxMean(grey, centre, 0.5 * side);
    std::vector<double> around;
    for (int k = 0; k < 8; ++k) {
        const double angle = k * CV_PI / 4;
        const double m = BoxMean(grey, centre + 0.9 * side * cv::Point2d(std::cos(angle), std::sin(angle)), 0.2 * side);
        if (m >= 0) around.push_back(m);
    }
    if (middle < 0 || around.size() < 4) return 1;
    const double paper = Median(around);
    return paper > 0 ? middle / paper : 1;
}

// Four corners for five marks as the reader would order them, when their geometry is a
// sheet's: the rules' ordering, or the one a sheet in perspective has.
std::optional<Corners> SheetCornersOf(const std::vector<cv::Point2d>& five) {
    const std::optional<Corners> ruled = ArrangeNestedSquarePointsInClockWiseOrder(five, ScanDirection::Portrait);
    if (ruled && !SheetGeometryFault(five, *ruled)) return ruled;
    const std::optional<Corners> seen = OrderMarksInPerspective(five);
    if (seen && !SheetGeometryFault(five, *seen)) return seen;
    return std::nullopt;
}

cv::Point2d Apply(const cv::Matx33d& h, cv::Point2d p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return {v[0] / v[2], v[1] / v[2]};
}

// Each candidate's side as the sheet the corners span has it.
std::vector<double> SidesOnSheet(const Corners& corners, const std::vector<MarkCandidate>& five) {
    const cv::Matx33d h = FrameToSheet(corners);
    std::vector<double> sides;
    for (const MarkCandidate& m : five) {
        const double half = m.side / 2;
        const double across = cv::norm(Apply(h, m.centre + cv::Point2d(half, 0)) - Apply(h, m.centre - cv::Point2d(half, 0)));
        const double down = cv::norm(Apply(h, m.centre + cv::Point2d(0, half)) - Apply(h, m.centre - cv::Point2d(0, half)));
        sides.push_back(std::sqrt(across * down));
    }
    return sides;
}

bool SameQuad(const Corners& a, const Corners& b, double tolerance) {
    for (int i = 0; i < 4; ++i)
        if (cv::norm(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::vector<cv::Point2d> ByY(std::vector<cv::Point2d> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const cv::Point2d& a, const cv::Point2d& b) { return a.y < b.y; });
    return points;
}

struct Choice {
    std::vector<cv::Point2d> five;
    Corners corners{};
    int nested = 0;
};

}  // namespace

std::vector<MarkCandidate> MarkCandidates(const MarkSearchBuffers& search,
                                          const MarkCompletionOptions& options) {
    const auto& contours = search.contours;
    const auto& hierarchy = search.hierarchy;
    std::vector<MarkCandidate> nested, squares;
    std::vector<int> open;  // contours that close a line but do not nest five deep
    for (int i = 0; i < static_cast<int>(contours.size()); ++i) {
        const int depth = FirstChildDepth(hierarchy, i);
        if (depth == 0) continue;
        if (depth != kMarkDepth) {
            open.push_back(i);
            continue;
        }
        const cv::Moments m = cv::moments(contours[i]);
        if (m.m00 == 0) continue;
        nested.push_back({{m.m10 / m.m00, m.m01 / m.m00}, std::sqrt(m.m00), true});
    }
    if (nested.empty()) return nested;
    std::vector<double> sides;
    for (const MarkCandidate& c : nested) sides.push_back(c.side);
    const double side = Median(sides);
    const cv::Mat& grey = search.grey;
    for (int i : open) {
        const cv::Rect box = cv::boundingRect(contours[i]);
        if (box.width < 0.5 * side || box.height < 0.5 * side || box.width > 2 * side || box.height > 2 * side)
            continue;
        const cv::Moments m = cv::moments(contours[i]);
        const double own = std::sqrt(m.m00);
        if (!(std::abs(own - side) <= options.sideTolerance * side)) continue;
        const cv::Point2d centre(m.m10 / m.m00, m.m01 / m.m00);
        // The cheap test first: most closed lines of a mark's size are rings of paper.
        if (grey.empty() || InkOverPaper(grey, centre, own) > options.mostInkOverPaper) continue;
        const cv::RotatedRect rotated = cv::minAreaRect(contours[i]);
        const double longer = std::max(rotated.size.width, rotated.size.height);
        const double shorter = std::min(rotated.size.width, rotated.size.height);
        if (shorter <= 0 || longer / shorter > options.mostElongation) continue;
        if (m.m00 / (longer * shorter) < options.leastSquareness) continue;
        squares.push_back({centre, own, false});
    }
    // The size nearest the nested marks' first: of one mark's several outlines, and of
    // squares that overlap, one stands for them all.
    std::stable_sort(squares.begin(), squares.end(), [&](const MarkCandidate& a, const MarkCandidate& b) {
        return std::abs(std::log(a.side / side)) < std::abs(std::log(b.side / side));
    });
    std::vector<MarkCandidate> pool;
    const auto clear = [&](const MarkCandidate& c) {
        return std::none_of(pool.begin(), pool.end(),
                            [&](const MarkCandidate& p) { return cv::norm(p.centre - c.centre) < 0.5 * side; });
    };
    for (const MarkCandidate& c : nested)
        if (clear(c)) pool.push_back(c);
    for (const MarkCandidate& c : squares)
        if (static_cast<int>(pool.size()) < options.mostCandidates && clear(c)) pool.push_back(c);
    if (static_cast<int>(pool.size()) > options.mostCandidates) pool.resize(options.mostCandidates);
    return pool;
}

bool MarksMakeASheet(const std::vector<cv::Point2d>& marks) {
    return marks.size() == 5 && SheetCornersOf(marks).has_value();
}

std::vector<cv::Point2d> CompleteMarks(const std::vector<cv::Point2d>& found,
                                       const MarkSearchBuffers& search,
                                       const MarkCompletionOptions& options) {
    // Six or more are a mark doubled (a reflection): no five of them are chosen.
    if (static_cast<int>(found.size()) < options.leastNested || found.size() > 5) return found;
    if (MarksMakeASheet(found)) return found;
    const std::vector<MarkCandidate> pool = MarkCandidates(search, options);
    const int n = static_cast<int>(pool.size());
    if (n < 5) return found;
    std::vector<double> sides;
    int nestedInPool = 0;
    for (const MarkCandidate& c : pool) sides.push_back(c.side), nestedInPool += c.nested;
    const double tolerance = 0.5 * Median(sides);
    // The marks the nesting found are marks: every five holds them all, or, of five found
    // that make no sheet, all but the one that is not.
    const int leastHeld = std::max(options.leastNested, nestedInPool - (found.size() == 5 ? 1 : 0));

    std::vector<Choice> choices;
    for (unsigned set = 0; set < (1u << n); ++set) {
        if (std::popcount(set) != 5) continue;
        std::vector<MarkCandidate> five;
        int nestedCount = 0;
        for (int i = 0; i < n; ++i)
            if (set & (1u << i)) five.push_back(pool[i]), nestedCount += pool[i].nested;
        if (nestedCount < leastHeld) continue;
        std::vector<cv::Point2d> points;
        for (const MarkCandidate& c : five) points.push_back(c.centre);
        points = ByY(std::move(points));
        const std::optional<Corners> corners = SheetCornersOf(points);
        if (!corners) continue;
        const std::vector<double> onSheet = SidesOnSheet(*corners, five);
        const double median = Median(onSheet);
        const bool alike = std::all_of(onSheet.begin(), onSheet.end(), [&](double s) {
            return std::abs(s - median) <= options.sheetSideSpread * median;
        });
        if (!alike) continue;
        choices.push_back({std::move(points), *corners, nestedCount});
    }
    if (choices.empty()) return found;
    const int most = std::max_element(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
                         return a.nested < b.nested;
                     })->nested;
    const Choice* chosen = nullptr;
    for (const Choice& c : choices) {
        if (c.nested != most) continue;
        // Five that differ only in the orientation mark make the same sheet.
        if (chosen != nullptr && !SameQuad(chosen->corners, c.corners, tolerance)) return found;
        if (chosen == nullptr) chosen = &c;
    }
    return chosen->five;
}

}  // namespace zenvor::scan
