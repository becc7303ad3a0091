#pragma once

// The library calls the reading rules are made of, alone, with the rules' parameters: the
// floor our mark search and our read after a frame passes are measured against.
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "scan/reader/marks.h"

namespace zenvor::bench {

// Only the library calls the mark search is made of.
inline size_t MarkSearchCalls(const cv::Mat& frame) {
    cv::Mat grey, blurred, edges;
    cv::cvtColor(frame, grey, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(grey, blurred, cv::Size(3, 3), 3);
    cv::Canny(blurred, edges, 100, 200);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(edges, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    return contours.size();
}

// The library calls of the read after a frame passes (warp and binarisation).
inline int ReadCalls(const cv::Mat& frame, const scan::Corners& corners) {
    cv::Point2f source[4];
    for (int i = 0; i < 4; ++i) source[i] = cv::Point2f(corners[i].x, corners[i].y);
    const cv::Point2f target[4] = {{0, 0}, {640, 0}, {640, 497.657f}, {0, 497.657f}};
    cv::Mat sheet, grey, binary;
    cv::warpPerspective(frame, sheet, cv::getPerspectiveTransform(source, target),
                        cv::Size(640, 497), cv::INTER_LINEAR);
    cv::cvtColor(sheet, grey, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(5, 5), 0, 0);
    cv::adaptiveThreshold(grey, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 61, 20);
    cv::erode(binary, binary, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::drawContours(sheet, contours, -1, cv::Scalar(0, 255, 255, 255), cv::FILLED);
    return sheet.at<cv::Vec4b>(0, 0)[0];
}

// The reading rules' calls for one photo whose marks are searched on a half-size copy,
// as ours are: the copy, its search, and the read.
inline int RulesCalls(const cv::Mat& frame, const scan::Corners& corners) {
    cv::Mat half;
    cv::resize(frame, half, cv::Size(frame.cols / 2, frame.rows / 2), 0, 0, cv::INTER_AREA);
    return static_cast<int>(MarkSearchCalls(half)) + ReadCalls(frame, corners);
}

}  // namespace zenvor::bench
