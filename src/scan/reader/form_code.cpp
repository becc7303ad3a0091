/*
 * Turns the blue paint in the code cells into a string of 0s and 1s, in kCodeCells order, and
 * draws each cell's result on the output picture.
 */
#include <string>

#include "scan/reader/readers.h"
#include "scan/reader/sampling.h"

namespace zenvor::scan {
namespace {

const cv::Scalar kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);

// Nine samples in a plus of radius 2; a single blue-saturated one fills the cell.
int CountBlueSamples(const cv::Mat& marked, int x, int y) {
    const int samples[9][2] = {{x + 1, y}, {x - 1, y}, {x, y},     {x, y + 1}, {x, y - 1},
                               {x, y + 2}, {x, y - 2}, {x + 2, y}, {x - 2, y}};
    int count = 0;
    // Row comes before column here, and a centre must lie at least 2 pixels inside the picture.
    for (const auto& s : samples) count += marked.at<cv::Vec4b>(s[1], s[0])[2] == 255;
    return count;
}

}  // namespace

std::string ReadFormCode(const cv::Mat& marked, cv::Mat& rgba) {
    detail::RequireSheetPicture(marked, "the marked sheet");
    detail::RequireSheetPicture(rgba, "the result picture");
    // Taken before any dot is drawn: kBlue holds 255 in channel 2, so a dot among the pixels read
    // would count as fill.
    const cv::Mat source = detail::ReadableCopy(marked, rgba);
    std::string code;
    for (const auto& [x, y] : kCodeCells) {
        detail::DrawDot(rgba, {x, y}, kRed, 5);
        const bool filled = CountBlueSamples(source, x, y) >= 1;
        code += filled ? '1' : '0';
        detail::DrawDot(rgba, {x, y}, filled ? kBlue : kGreen, 6);
    }
    return code;
}

}  // namespace zenvor::scan
