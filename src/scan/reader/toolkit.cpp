#include "scan/reader/toolkit.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

namespace zenvor::scan {

cv::Mat ZenvorClass::CreateMatrix(const cv::Mat* inputMat) {
    if (inputMat == nullptr) return {};
    return inputMat->clone();
}

std::optional<cv::Mat> ZenvorClass::ConvertMatToTexture2D(const cv::Mat* inputMat) {
    if (inputMat == nullptr) return std::nullopt;
    cv::Mat picture;
    switch (inputMat->channels()) {
        case 4: cv::cvtColor(*inputMat, picture, cv::COLOR_RGBA2RGB); break;
        case 1: cv::cvtColor(*inputMat, picture, cv::COLOR_GRAY2RGB); break;
        default: picture = inputMat->clone(); break;
    }
    return picture;
}

double ZenvorClass::PointDistance(cv::Point2d point1, cv::Point2d point2) {
    const double dx = point1.x - point2.x;
    const double dy = point1.y - point2.y;
    // The ordering of the marks was tuned with a single-precision root; keep it.
    return static_cast<double>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

cv::Mat ZenvorClass::ApplyGaussianBlur(const cv::Mat& inputMat, int size) {
    cv::Mat blurred;  // a fresh destination: the input is never written
    ApplyGaussianBlur(inputMat, size, blurred);
    return blurred;
}

void ZenvorClass::ApplyGaussianBlur(const cv::Mat& inputMat, int size, cv::Mat& blurred) {
    cv::GaussianBlur(inputMat, blurred, cv::Size(size, size), 3);
}

cv::Mat ZenvorClass::DrawCircles(const cv::Mat& referanceMat, const std::vector<cv::Point2d>& points,
                                 cv::Scalar color, int radius, int thickness) {
    cv::Mat drawn = CreateMatrix(referanceMat);
    for (const cv::Point2d& p : points) {
        // Truncate toward zero, as every pixel position in the scanner does.
        const cv::Point centre(static_cast<int>(p.x), static_cast<int>(p.y));
        cv::circle(drawn, centre, radius, color, thickness);
    }
    return drawn;
}

}  // namespace zenvor::scan
