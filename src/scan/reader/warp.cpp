/*
 * Maps the sheet's four corners in a camera frame onto the upright sheet, as a matrix for single
 * points or as a warped 8-bit picture. Both pair the corners with the target's by index: top left,
 * top right, bottom right, bottom left. Another order would turn or mirror the sheet.
 */
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "scan/reader/layout.h"
#include "scan/reader/marks.h"

namespace zenvor::scan {

cv::Matx33d FrameToSheet(const Corners& corners) {
    const cv::Point2f to[4] = {{0, 0},
                               {static_cast<float>(kSheetWidth), 0},
                               {static_cast<float>(kSheetWidth), static_cast<float>(kWarpHeight)},
                               {0, static_cast<float>(kWarpHeight)}};
    cv::Point2f from[4];
    for (int i = 0; i < 4; ++i)
        from[i] = cv::Point2f(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    // A mapped point comes out homogeneous: the caller divides x and y by the third value.
    return cv::Matx33d(cv::getPerspectiveTransform(from, to));
}

cv::Mat TransformRawMatrix(const cv::Mat& frame, const Corners& corners) {
    // With no border the corners land on the sheet's edges, the same mapping as FrameToSheet.
    return TransformMatrix(frame, {corners.begin(), corners.end()}, {0, 0});
}

cv::Mat TransformMatrix(const cv::Mat& frame, const std::vector<cv::Point2d>& corners,
                        cv::Point2d borderSpace) {
    if (corners.empty()) return {};
    if (corners.size() != 4)
        throw std::invalid_argument("TransformMatrix needs four corners");
    const double bx = borderSpace.x, by = borderSpace.y;
    // A border moves the targets inwards: 10 and 5 put the corners at x 10 and 630, y 5 and
    // 492.657.
    const double right = kSheetWidth - bx, bottom = kWarpHeight - by;
    cv::Point2f source[4], target[4];
    for (int i = 0; i < 4; ++i)
        source[i] = cv::Point2f(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    target[0] = cv::Point2f(static_cast<float>(bx), static_cast<float>(by));
    target[1] = cv::Point2f(static_cast<float>(right), static_cast<float>(by));
    target[2] = cv::Point2f(static_cast<float>(right), static_cast<float>(bottom));
    target[3] = cv::Point2f(static_cast<float>(bx), static_cast<float>(bottom));
    const cv::Mat homography = cv::getPerspectiveTransform(source, target);
    cv::Mat warped;
    // The target is 497.657 high; the picture keeps the 497 whole rows.
    cv::warpPerspective(frame, warped, homography, cv::Size(kSheetWidth, kSheetHeight),
                        cv::INTER_LINEAR);
    if (warped.depth() == CV_8U) return warped;  // camera frames already are
    cv::Mat sheet;
    // Values are rounded and clamped, not scaled: a 16-bit 300 becomes 255.
    warped.convertTo(sheet, CV_8U);  // depth only: the channels stay as they are
    return sheet;
}

}  // namespace zenvor::scan
