#include "scan/reader/rgba_passes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace zenvor::scan {
namespace {

constexpr int kBlock = 16;  // pixels

void RequireColour(const cv::Mat& picture) {
    if (picture.depth() != CV_8U || picture.channels() < 3)
        throw std::invalid_argument("an 8-bit RGB or RGBA picture is needed");
}

}  // namespace

int BrightestOf(const cv::Mat& rgba) {
    RequireColour(rgba);
    // Wide blocks reduced into one value each: the running maximum stays in a register.
    constexpr int kWide = 8 * kBlock;
    const int cn = rgba.channels();
    std::array<uchar, 4 * kWide> colour{};  // per byte of a block of RGBA pixels
    for (int i = 0; i < 4 * kWide; ++i) colour[i] = i % 4 == 3 ? 0 : 255;  // alpha left out
    int brightest = 0;
    for (int y = 0; y < rgba.rows; ++y) {
        const uchar* row = rgba.ptr<uchar>(y);
        int x = 0;
        for (; cn == 4 && x + kWide <= rgba.cols; x += kWide) {
            const uchar* block = row + 4 * x;
            uchar most = 0;
            for (int i = 0; i < 4 * kWide; ++i) most = std::max(most, static_cast<uchar>(block[i] & colour[i]));
            brightest = std::max<int>(brightest, most);
        }
        for (; x < rgba.cols; ++x)
            brightest = std::max({brightest, int{row[cn * x]}, int{row[cn * x + 1]}, int{row[cn * x + 2]}});
    }
    return brightest;
}

cv::Mat BrightestChannel(const cv::Mat& rgba) {
    RequireColour(rgba);
    const int cn = rgba.channels();
    cv::Mat top(rgba.size(), CV_8UC1);
    for (int y = 0; y < rgba.rows; ++y) {
        const uchar* row = rgba.ptr<uchar>(y);
        uchar* out = top.ptr<uchar>(y);
        for (int x = 0; x < rgba.cols; ++x) out[x] = std::max({row[cn * x], row[cn * x + 1], row[cn * x + 2]});
    }
    return top;
}

cv::Mat PaintedMask(const cv::Mat& marked) {
    RequireColour(marked);
    // A pixel as one word, built from its bytes so that either byte order reads it alike:
    // painted when both of these are set.
    constexpr uchar kGreenBlueBytes[4] = {0, 255, 255, 0};
    std::uint32_t greenBlue;
    std::memcpy(&greenBlue, kGreenBlueBytes, sizeof greenBlue);
    const int cn = marked.channels();
    cv::Mat painted(marked.size(), CV_8UC1);
    for (int y = 0; y < marked.rows; ++y) {
        const uchar* row = marked.ptr<uchar>(y);
        uchar* out = painted.ptr<uchar>(y);
        int x = 0;
        for (; cn == 4 && x + kBlock <= marked.cols; x += kBlock) {
            std::array<std::uint32_t, kBlock> words;
            std::memcpy(words.data(), row + 4 * x, sizeof words);
            for (int i = 0; i < kBlock; ++i) out[x + i] = (words[i] & greenBlue) == greenBlue ? 255 : 0;
        }
        for (; x < marked.cols; ++x) out[x] = (row[cn * x + 1] & row[cn * x + 2]) == 255 ? 255 : 0;
    }
    return painted;
}

}  // namespace zenvor::scan
