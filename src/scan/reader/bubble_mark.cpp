/*
 * Decides from five pixels whether a bubble is marked, and gives the answer readers their picture
 * check, overlap-aware copy and dot drawing.
 */
#include <stdexcept>
#include <string>

#include <opencv2/imgproc.hpp>

#include "scan/reader/readers.h"
#include "scan/reader/sampling.h"

namespace zenvor::scan {
namespace detail {

void RequireSheetPicture(const cv::Mat& picture, const char* what) {
    if (picture.cols != kSheetWidth || picture.rows != kSheetHeight || picture.type() != CV_8UC4)
        throw std::invalid_argument(std::string(what) + " must be a 640 x 497 RGBA picture");
}

cv::Mat ReadableCopy(const cv::Mat& marked, const cv::Mat& rgba) {
    // These pointers bound the whole underlying buffer, so two views of one buffer count as shared
    // even where they do not meet.
    const bool shared = marked.datastart < rgba.dataend && rgba.datastart < marked.dataend;
    return shared ? marked.clone() : marked;
}

void DrawDot(cv::Mat& rgba, PixelPoint at, const cv::Scalar& colour, int thickness) {
    // A rectangle of a single point gets its size from the line thickness alone.
    const cv::Point p(at.x, at.y);
    cv::rectangle(rgba, p, p, colour, thickness);
}

}  // namespace detail

namespace {

// Painted blob colour in G and B; R is not looked at.
bool IsPainted(const cv::Vec4b& pixel) { return pixel[1] == 255 && pixel[2] == 255; }

}  // namespace

bool IsBubbleMarked(const cv::Mat& marked, int x, int y) {
    if (marked.type() != CV_8UC4) throw std::invalid_argument("the marked sheet must be RGBA");
    // The samples reach one pixel each way, so on a 640 x 497 sheet x runs from 1 to 638 and y
    // from 1 to 495.
    if (x < 1 || y < 1 || x + 1 >= marked.cols || y + 1 >= marked.rows)
        throw std::out_of_range("bubble samples lie outside the sheet picture");
    const int samples[5][2] = {{x + 1, y}, {x - 1, y}, {x, y}, {x, y + 1}, {x, y - 1}};
    int painted = 0;
    for (const auto& s : samples) painted += IsPainted(marked.at<cv::Vec4b>(s[1], s[0]));
    // One sample of the five may miss, so a single stray pixel does not unmark a bubble.
    return painted >= 4;
}

}  // namespace zenvor::scan
