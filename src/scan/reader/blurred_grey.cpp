#include "scan/reader/blurred_grey.h"

#include <stdexcept>

#include <opencv2/imgproc.hpp>

namespace zenvor::scan {
namespace {

constexpr int kRadius = 2;

// OpenCV's grey is (9798 R + 19235 G + 3735 B + 2^14) >> 15. Each weight split into
// 256 hi + lo keeps every product and sum in 16 bits (the vector lanes SSE2 multiplies
// in), and (256 hi + lo + 2^14) >> 15 is (hi + (lo >> 8) + 64) >> 7 exactly.
constexpr uint16_t kRedHi = 38, kRedLo = 70, kGreenHi = 75, kGreenLo = 35, kBlueHi = 14, kBlueLo = 151;

uint8_t Grey(const uint8_t* rgba) {
    const uint16_t r = rgba[0], g = rgba[1], b = rgba[2];
    const auto hi = static_cast<uint16_t>(kRedHi * r + kGreenHi * g + kBlueHi * b);
    const auto lo = static_cast<uint16_t>(kRedLo * r + kGreenLo * g + kBlueLo * b);
    return static_cast<uint8_t>((hi + (lo >> 8) + 64) >> 7);
}

// Mirrored around the edge pixel, which is not repeated: -1 is 1, n is n - 2.
int Reflect101(int i, int n) {
    if (i < 0) return -i;
    if (i >= n) return 2 * n - 2 - i;
    return i;
}

}  // namespace

BlurredGreyRows::BlurredGreyRows(const cv::Mat& rgba)
    : rgba_(rgba), grey_(rgba.cols + 2 * kRadius), ring_(5 * static_cast<size_t>(rgba.cols)) {
    if (rgba.type() != CV_8UC4) throw std::invalid_argument("BlurredGrey needs an 8-bit RGBA picture");
    if (rgba.cols <= kRadius || rgba.rows <= kRadius)
        throw std::invalid_argument("BlurredGreyRows needs a picture of at least 3 x 3");
    for (int row = 0; row < kRadius; ++row) Smooth(row);
}

const uint16_t* BlurredGreyRows::Slot(int row) const {
    return ring_.data() + static_cast<size_t>(row % 5) * rgba_.cols;
}

// Sum of 1-4-6-4-1 times grey, at most 16 * 255.
void BlurredGreyRows::Smooth(int row) {
    const int w = rgba_.cols;
    const uint8_t* p = rgba_.ptr<uint8_t>(row);
    uint8_t* g = grey_.data() + kRadius;
    for (int x = 0; x < w; ++x) g[x] = Grey(p + 4 * x);
    for (int d = 1; d <= kRadius; ++d) {
        g[-d] = g[Reflect101(-d, w)];
        g[w - 1 + d] = g[Reflect101(w - 1 + d, w)];
    }
    uint16_t* __restrict out = ring_.data() + static_cast<size_t>(row % 5) * w;
    for (int x = 0; x < w; ++x)
        out[x] = static_cast<uint16_t>(g[x - 2] + g[x + 2] + 4 * (g[x - 1] + g[x + 1]) + 6 * g[x]);
}

void BlurredGreyRows::Next(uint8_t* __restrict out) {
    const int w = rgba_.cols, h = rgba_.rows, y = y_++;
    // Rows y - 2 to y + 2 mirrored into the picture are at most five neighbours, so
    // they never share a slot.
    if (y + kRadius < h) Smooth(y + kRadius);
    const uint16_t* r0 = Slot(Reflect101(y - 2, h));
    const uint16_t* r1 = Slot(Reflect101(y - 1, h));
    const uint16_t* r2 = Slot(y);
    const uint16_t* r3 = Slot(Reflect101(y + 1, h));
    const uint16_t* r4 = Slot(Reflect101(y + 2, h));
    // At most 256 * 255: the 16-bit sum holds it and the rounding half.
    for (int x = 0; x < w; ++x) {
        const auto s = static_cast<uint16_t>(r0[x] + r4[x] + 4 * (r1[x] + r3[x]) + 6 * r2[x]);
        out[x] = static_cast<uint8_t>((s + 128) >> 8);
    }
}

void BlurredGrey(const cv::Mat& rgba, cv::Mat& blurred) {
    if (rgba.type() != CV_8UC4) throw std::invalid_argument("BlurredGrey needs an 8-bit RGBA picture");
    if (rgba.cols <= kRadius || rgba.rows <= kRadius) {
        // Mirroring needs more than the radius on each side; never a sheet's case.
        cv::Mat grey;
        cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
        cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0, 0);
        return;
    }
    blurred.create(rgba.rows, rgba.cols, CV_8UC1);
    BlurredGreyRows rows(rgba);
    for (int y = 0; y < rgba.rows; ++y) rows.Next(blurred.ptr<uint8_t>(y));
}

}  // namespace zenvor::scan
