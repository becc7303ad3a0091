#pragma once
// Image operations the scanning flow builds on. Every operation copies its input
// first and returns the copy or a new matrix: the caller's matrix is never changed.
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::scan {

struct ZenvorClass {
    // Deep copy; an empty matrix for a null (or empty) input.
    static cv::Mat CreateMatrix(const cv::Mat* inputMat);
    static cv::Mat CreateMatrix(const cv::Mat& inputMat) { return CreateMatrix(&inputMat); }
    // A 3-channel RGB picture of the matrix (a fourth channel is dropped); nullopt for null.
    static std::optional<cv::Mat> ConvertMatToTexture2D(const cv::Mat* inputMat);
    // Squared differences summed in double, square root in single precision.
    static double PointDistance(cv::Point2d point1, cv::Point2d point2);
    // GaussianBlur with a size x size kernel, sigmaX 3.
    static cv::Mat ApplyGaussianBlur(const cv::Mat& inputMat, int size);
    // The same into `blurred` (its buffer reused when it has the size), never `inputMat`.
    static void ApplyGaussianBlur(const cv::Mat& inputMat, int size, cv::Mat& blurred);
    static cv::Mat DrawCircles(const cv::Mat& referanceMat, const std::vector<cv::Point2d>& points,
                               cv::Scalar color, int radius, int thickness);
};

}  // namespace zenvor::scan
