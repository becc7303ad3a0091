/*
 * Finds the nested marks in a frame and turns five of them into four ordered corners.
 * FindNestedSquares reduces the frame to edges and keeps the centres of contours nested to
 * kMarkDepth. ArrangeNestedSquarePointsInClockWiseOrder sets the orientation mark aside by
 * distance and orders the rest for the scan direction; CheckNestedSquaresPositions takes its
 * optional result and tests where those corners lie. A refusal at either step is nullopt, which
 * the check passes on.
 */
#include "scan/reader/marks.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <opencv2/imgproc.hpp>

#include "scan/reader/toolkit.h"

namespace zenvor::scan {
namespace {

std::string FormatPoint(const char* name, cv::Point2d p) {
    char text[96];
    std::snprintf(text, sizeof text, "%s:{%g, %g}", name, p.x, p.y);
    return text;
}

}  // namespace

// Follows first-child links (element 2, -1 at a leaf) and leaves siblings out, so a contour
// without children gives 0.
int FirstChildDepth(const std::vector<cv::Vec4i>& hierarchy, int i) {
    int depth = 0;
    for (int k = hierarchy[i][2]; k != -1; k = hierarchy[k][2]) ++depth;
    return depth;
}

std::vector<cv::Point2d> FindNestedSquares(const cv::Mat& frame, double cannyThreshold1,
                                           double cannyThreshold2, double blurSizeThreshold,
                                           MarkSearchBuffers* buffers) {
    MarkSearchBuffers fresh;
    MarkSearchBuffers& work = buffers != nullptr ? *buffers : fresh;
    // Every step writes a picture of its own, so the frame itself is never touched.
    // A grey frame is copied, so that the buffers hold the searched picture either way.
    if (frame.channels() == 1)
        frame.copyTo(work.grey);
    else
        cv::cvtColor(frame, work.grey, cv::COLOR_RGBA2GRAY);
    ZenvorClass::ApplyGaussianBlur(work.grey, static_cast<int>(blurSizeThreshold), work.blurred);
    CannyEdges(work.blurred, work.edges, cannyThreshold1, cannyThreshold2, &work.canny);
    std::vector<std::vector<cv::Point>>& contours = work.contours;
    std::vector<cv::Vec4i>& hierarchy = work.hierarchy;
    cv::findContours(work.edges, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);

    std::vector<cv::Point2d> centres;
    for (int i = 0; i < static_cast<int>(contours.size()); ++i) {
        // Exact equality gives one centre per nest: the contour just inside a match has depth 4,
        // and one whose first child is a match has 6.
        if (FirstChildDepth(hierarchy, i) != kMarkDepth) continue;
        const cv::Moments m = cv::moments(contours[i]);
        // A contour that encloses others has area; a zero one has no centre to give.
        if (m.m00 == 0) continue;
        centres.emplace_back(m.m10 / m.m00, m.m01 / m.m00);
    }
    std::stable_sort(centres.begin(), centres.end(),
                     [](const cv::Point2d& a, const cv::Point2d& b) { return a.y < b.y; });
    return centres;
}

std::optional<Corners> ArrangeNestedSquarePointsInClockWiseOrder(
    const std::vector<cv::Point2d>& centres, ScanDirection direction, const LogLine& log) {
    if (centres.size() != 5) return std::nullopt;
    // The fifth mark counts in this mean and pulls it toward its own edge. With corners (0,0),
    // (600,0), (600,400), (0,400) and a fifth at (300,100), the mean is (300,180): the fifth lies
    // 80 away, the top pair about 350, the bottom pair about 372.
    cv::Point2d c(0, 0);
    for (const cv::Point2d& p : centres) c += p;
    c = c / 5.0;

    struct Ranked {
        cv::Point2d point;
        double distance;
    };
    std::vector<Ranked> ranked;
    for (const cv::Point2d& p : centres) ranked.push_back({p, ZenvorClass::PointDistance(c, p)});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.distance < b.distance; });
    // Rank 1 is the orientation mark; it only decides which marks are near.
    const cv::Point2d n1 = ranked[1].point, n2 = ranked[2].point;
    const cv::Point2d f1 = ranked[3].point, f2 = ranked[4].point;
    // Points from the far pair's middle to the mean; in the example above it is (0,-220), which
    // portrait accepts.
    const cv::Point2d d = c - (f1 + f2) * 0.5;

    switch (direction) {
        case ScanDirection::Portrait:
        case ScanDirection::FreePortrait: {
            if (!(d.y < 0)) return std::nullopt;  // far pair must lie below the centre
            const bool n1Left = n1.x < n2.x, f1Left = f1.x < f2.x;
            return Corners{n1Left ? n1 : n2, n1Left ? n2 : n1, f1Left ? f2 : f1, f1Left ? f1 : f2};
        }
        case ScanDirection::LandscapeLeft:
        case ScanDirection::FreeLandscape: {
            // Logged before the side test, so a refused arrangement leaves its line too.
            if (log)
                log(FormatPoint("N1", n1) + " " + FormatPoint("N2", n2) + " " +
                    FormatPoint("F1", f1) + " " + FormatPoint("F2", f2));
            if (!(d.x > 0)) return std::nullopt;  // far pair must lie left of the centre
            const bool f1Up = f1.y < f2.y, n1Up = n1.y < n2.y;
            // Corners go by their place in the frame: the far pair is on the left, so its upper
            // mark comes first.
            return Corners{f1Up ? f1 : f2, n1Up ? n1 : n2, n1Up ? n2 : n1, f1Up ? f2 : f1};
        }
    }
    return std::nullopt;
}

std::optional<Corners> CheckNestedSquaresPositions(const std::optional<Corners>& corners,
                                                   double width, double height,
                                                   ScanDirection direction) {
    if (!corners) return std::nullopt;
    const Corners& p = *corners;
    const double w6 = width / 6, h6 = height / 6;
    const double w56 = (width * 5) / 6, h56 = (height * 5) / 6;
    bool accepted = false;
    switch (direction) {
        case ScanDirection::Portrait:
        case ScanDirection::LandscapeLeft:
            // Each corner must lie strictly inside its own outer sixth: in a 600 x 480 frame, the
            // first needs x < 100 and y < 80.
            accepted = p[0].x < w6 && p[0].y < h6 && p[1].x > w56 && p[1].y < h6 &&
                       p[2].x > w56 && p[2].y > h56 && p[3].x < w6 && p[3].y > h56;
            break;
        case ScanDirection::FreePortrait:
            // Only the top edge's horizontal span counts here, about 390 pixels of a 600 wide
            // frame.
            accepted = p[1].x - p[0].x > width * static_cast<double>(0.65f);
            break;
        case ScanDirection::FreeLandscape:
            accepted = true;
            break;
    }
    return accepted ? corners : std::nullopt;
}

}  // namespace zenvor::scan
