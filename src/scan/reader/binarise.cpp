#include <vector>

#include <opencv2/imgproc.hpp>

#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

const cv::Scalar kPaint(0, 255, 255, 255);

// Blobs up to this size in either direction are print or specks, not marks.
constexpr int kMaxSpeck = 10;

}  // namespace

void Erode(cv::Mat& outputMat, float dilationSize) {
    const int side = static_cast<int>(2 * dilationSize + 1);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side));
    cv::erode(outputMat, outputMat, element);
}

void vThres2(cv::Mat& outputMat) {
    cv::Mat work;
    cv::cvtColor(outputMat, work, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(work, work, cv::Size(5, 5), 0, 0);
    cv::adaptiveThreshold(work, work, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 61,
                          20);
    Erode(work, 2);  // 5 x 5: thin print and empty bubble rings vanish
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(work, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<std::vector<cv::Point>> kept;
    for (auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        if (box.width > kMaxSpeck && box.height > kMaxSpeck) kept.push_back(std::move(contour));
    }
    if (!kept.empty()) cv::drawContours(outputMat, kept, -1, kPaint, cv::FILLED);
}

}  // namespace zenvor::scan
