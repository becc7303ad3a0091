#include <vector>

#include <opencv2/imgproc.hpp>

#include "scan/reader/blurred_grey.h"
#include "scan/reader/mean_threshold.h"
#include "scan/reader/readers.h"
#include "scan/reader/square_erode.h"

namespace zenvor::scan {
namespace {

const cv::Scalar kPaint(0, 255, 255, 255);

// Blobs up to this size in either direction are print or specks, not marks.
constexpr int kMaxSpeck = 10;

// The mean threshold: a 61 x 61 block, ink at least 20 levels under its mean.
constexpr int kBlock = 61;
constexpr int kBelowMean = 20;

// Steps 1 to 4 of the binarisation (grey, 5 x 5 blur, 61 x 61 mean threshold, 5 x 5
// erosion) in one pass down the sheet, each row handed on as it is made: the pictures
// between the steps are never written whole, and the sheet is read once.
void ErodedInk(const cv::Mat& rgba, cv::Mat& binary) {
    if (rgba.cols < 3 || rgba.rows < 3) {  // too small to mirror a blur's border; no sheet
        cv::cvtColor(rgba, binary, cv::COLOR_RGBA2GRAY);
        cv::GaussianBlur(binary, binary, cv::Size(5, 5), 0, 0);
        cv::adaptiveThreshold(binary, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, kBlock, kBelowMean);
        Erode(binary, 2);
        return;
    }
    const int w = rgba.cols, h = rgba.rows;
    binary.create(h, w, CV_8UC1);
    BlurredGreyRows blurred(rgba);
    MeanThresholdRows ink(w, h, kBlock, kBelowMean, [&](uint8_t* row) { blurred.Next(row); });
    ErodedRows eroded(w, h, 5, [&](uint8_t* row) { ink.Next(row); });  // thin print vanishes
    for (int y = 0; y < h; ++y) eroded.Next(binary.ptr<uint8_t>(y));
}

}  // namespace

void Erode(cv::Mat& outputMat, float dilationSize) {
    const int side = static_cast<int>(2 * dilationSize + 1);
    // OpenCV erodes a part of a picture with the pixels around it: left to OpenCV.
    if (outputMat.type() == CV_8UC1 && !outputMat.isSubmatrix() && side % 2 == 1 && side <= 7) {
        ErodeSquare(outputMat, side);
        return;
    }
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side));
    cv::erode(outputMat, outputMat, element);
}

void vThres2(cv::Mat& outputMat) {
    cv::Mat work;
    vThres2(outputMat, work);
}

void vThres2(cv::Mat& outputMat, cv::Mat& work) {
    ErodedInk(outputMat, work);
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
