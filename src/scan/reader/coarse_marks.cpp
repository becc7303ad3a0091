#include "scan/reader/coarse_marks.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace zenvor::scan {
namespace {

// A mark's window reaches this part of the widest distance between two of the five
// marks (a sheet's diagonal, 812 sheet px) from where the copy saw it: past the largest
// printable mark (56 of 640 px) seen 1.4 times as large by perspective, and far short of
// any other mark. A mark larger still is cut by its window's edge, nests less than five
// deep there, and the whole frame is searched.
constexpr double kWindowReach = 0.05;
// Frames this small are searched whole: the window would be most of them.
constexpr int kSmallestFrameSide = 240;

double WidestSpan(const std::vector<cv::Point2d>& marks) {
    double widest = 0;
    for (size_t i = 0; i < marks.size(); ++i)
        for (size_t j = i + 1; j < marks.size(); ++j) widest = std::max(widest, cv::norm(marks[i] - marks[j]));
    return widest;
}

// The one mark in the window of `reach` around `at`, in frame pixels; nullopt for
// none or more than one.
std::optional<cv::Point2d> MarkInWindow(const cv::Mat& frame, cv::Point2d at, int reach, double c1, double c2,
                                        double b, MarkSearchBuffers& work) {
    const cv::Rect window = cv::Rect(static_cast<int>(at.x) - reach, static_cast<int>(at.y) - reach, 2 * reach + 1,
                                     2 * reach + 1) &
                            cv::Rect(0, 0, frame.cols, frame.rows);
    if (window.empty()) return std::nullopt;
    // The search copies the view into a picture of its own: a filter on the view itself
    // would read past its edges, and the centres would differ from the whole frame's.
    const std::vector<cv::Point2d> found = FindNestedSquares(frame(window), c1, c2, b, &work);
    if (found.size() != 1) return std::nullopt;
    return found[0] + cv::Point2d(window.x, window.y);
}

// The five centres from the copy, each confirmed in its window on `grey`; nullopt
// when the copy holds other than five or a window other than one.
std::optional<std::vector<cv::Point2d>> FromCopy(const cv::Mat& grey, double c1, double c2, double b,
                                                 CoarseSearchBuffers& work) {
    cv::resize(grey, work.half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_AREA);
    std::vector<cv::Point2d> seen = FindNestedSquares(work.half, c1, c2, b, &work.coarse);
    if (seen.size() != 5) return std::nullopt;
    // Half-size pixel x covers frame pixels 2x and 2x + 1.
    for (cv::Point2d& m : seen) m = m * 2.0 + cv::Point2d(0.5, 0.5);
    const int reach = std::max(8, static_cast<int>(std::lround(kWindowReach * WidestSpan(seen))));
    std::vector<cv::Point2d> marks;
    for (const cv::Point2d& m : seen) {
        const std::optional<cv::Point2d> found = MarkInWindow(grey, m, reach, c1, c2, b, work.window);
        if (!found) return std::nullopt;
        marks.push_back(*found);
    }
    std::stable_sort(marks.begin(), marks.end(), [](const cv::Point2d& p, const cv::Point2d& q) { return p.y < q.y; });
    // Two windows that found the same mark: the frame holds fewer than five.
    for (size_t i = 1; i < marks.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (marks[i] == marks[j]) return std::nullopt;
    return marks;
}

}  // namespace

FoundMarks FindMarksCoarseFirst(const cv::Mat& frame, double c1, double c2, double b, CoarseSearchBuffers* buffers) {
    if (frame.empty()) return {};
    CoarseSearchBuffers fresh;
    CoarseSearchBuffers& work = buffers != nullptr ? *buffers : fresh;
    // In grey from the start: the search's own first step, done once for the copy, the
    // windows and the whole frame.
    cv::cvtColor(frame, work.grey, cv::COLOR_RGBA2GRAY);
    if (std::min(frame.cols, frame.rows) >= kSmallestFrameSide)
        if (std::optional<std::vector<cv::Point2d>> marks = FromCopy(work.grey, c1, c2, b, work))
            return {std::move(*marks), true};
    return {FindNestedSquares(work.grey, c1, c2, b, &work.whole), false};
}

}  // namespace zenvor::scan
