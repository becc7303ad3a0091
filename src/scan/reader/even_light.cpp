#include "scan/reader/even_light.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace zenvor::scan {
namespace {

// Wider than any dark feature of a sheet in one direction at least: a filled bubble
// (20 px), a code cell (24 px wide, 18 px in the picture), two bubbles marked side by
// side (20 px high); the marks' frames are 6 px.
constexpr int kClosing = 31;
constexpr int kSmoothing = 15;

}  // namespace

void EvenLight(cv::Mat& rgba, double paper) {
    cv::Mat grey, level;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    cv::morphologyEx(grey, level, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kClosing, kClosing)));
    cv::blur(level, level, cv::Size(kSmoothing, kSmoothing));
    for (int y = 0; y < rgba.rows; ++y) {
        cv::Vec4b* row = rgba.ptr<cv::Vec4b>(y);
        const uchar* l = level.ptr<uchar>(y);
        for (int x = 0; x < rgba.cols; ++x) {
            const double gain = paper / std::max<uchar>(l[x], 1);
            for (int c = 0; c < 3; ++c)
                row[x][c] = static_cast<uchar>(std::min(254.0, row[x][c] * gain + 0.5));
        }
    }
}

}  // namespace zenvor::scan
