/*
 * Builds a normalised line kernel for smearing a picture and adds a Gaussian bright spot directly
 * into a float picture; the two functions share no state.
 */
#include "form/camera_effects.h"

#include <algorithm>
#include <cmath>

namespace zenvor::form {

cv::Mat MotionBlurKernel(double lengthPx, double angle) {
    // No point lies more than half the length from the centre, and the extra 1 leaves room for the
    // x + 1 and y + 1 taps: length 5 gives half 4, a 9 x 9 kernel.
    const int half = static_cast<int>(std::ceil(lengthPx / 2)) + 1;
    cv::Mat kernel = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_32FC1);
    // Points along the smear, each spread over its four nearest taps.
    const int steps = std::max(2, static_cast<int>(std::ceil(lengthPx * 8)));
    const cv::Point2d way(std::cos(angle), std::sin(angle));
    for (int i = 0; i < steps; ++i) {
        const cv::Point2d p = way * (lengthPx * ((i + 0.5) / steps - 0.5)) + cv::Point2d(half, half);
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        const float fx = static_cast<float>(p.x - x), fy = static_cast<float>(p.y - y);
        kernel.at<float>(y, x) += (1 - fx) * (1 - fy);
        kernel.at<float>(y, x + 1) += fx * (1 - fy);
        kernel.at<float>(y + 1, x) += (1 - fx) * fy;
        kernel.at<float>(y + 1, x + 1) += fx * fy;
    }
    // Each point spreads a total weight of 1, so the sum is the point count; dividing by it keeps
    // the picture's brightness.
    return kernel / cv::sum(kernel)[0];
}

void AddGlare(cv::Mat& lit, cv::Point2d centre, double sigmaPx, double level) {
    // Past four sigmas the spot adds well under a level.
    const int reach = static_cast<int>(std::ceil(4 * sigmaPx));
    // Clipping lets the centre lie outside the picture; a spot wholly outside leaves an empty
    // range.
    const int x0 = std::max(0, static_cast<int>(centre.x) - reach);
    const int x1 = std::min(lit.cols, static_cast<int>(centre.x) + reach + 1);
    const int y0 = std::max(0, static_cast<int>(centre.y) - reach);
    const int y1 = std::min(lit.rows, static_cast<int>(centre.y) + reach + 1);
    const double k = -0.5 / (sigmaPx * sigmaPx);
    for (int y = y0; y < y1; ++y) {
        cv::Vec3f* row = lit.ptr<cv::Vec3f>(y);
        for (int x = x0; x < x1; ++x) {
            const double dx = x - centre.x, dy = y - centre.y;
            const float add = static_cast<float>(level * std::exp(k * (dx * dx + dy * dy)));
            row[x] += cv::Vec3f(add, add, add);
        }
    }
}

}  // namespace zenvor::form
