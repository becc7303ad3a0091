#include "scan/reader/evidence_map.h"

#include <algorithm>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "scan/reader/box_mean.h"
#include "scan/reader/layout.h"

namespace zenvor::scan {
namespace {

// The paper's level is taken over a box wider than a filled bubble; darkness is capped
// so that a firm mark weighs no more than a few rings.
constexpr int kPaperBox = 31;
constexpr int kDarknessCap = 20;
constexpr int kDarknessScale = 12;  // 20 levels to 240
// Rows above and below the bubble grids worked out at first: a row is looked for within
// 0.4 of a pitch (14 px at most) of where its neighbours predict it, and a flat sheet's
// predictions stay within a few pixels.
constexpr int kMargin = 24;

// The rows of every layout's bubbles, first to last.
cv::Range GridRows() {
    int first = kSheetHeight, last = 0;
    for (const Layout& l : kLayouts) {
        first = std::min(first, BubbleCentre(l, 0, 0).y);
        last = std::max(last, BubbleCentre(l, 9, 0).y);
    }
    return {first, last + 1};
}

// Darkness against the paper, capped and scaled up so that the spreading keeps its detail:
// min(paper - green, cap) * scale, in 8 bits (the difference clipped at 0).
void DarknessRows(const cv::Mat& green, const cv::Mat& paper, cv::Mat& dark, int top, int bottom) {
    const int width = green.cols;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* __restrict g = green.ptr<uint8_t>(y);
        const uint8_t* __restrict p = paper.ptr<uint8_t>(y);
        uint8_t* __restrict d = dark.ptr<uint8_t>(y);
        for (int x = 0; x < width; ++x) {
            const int below = std::clamp(static_cast<int>(p[x]) - static_cast<int>(g[x]), 0, kDarknessCap);
            d[x] = static_cast<uint8_t>(below * kDarknessScale);
        }
    }
}

}  // namespace

EvidenceMap::EvidenceMap(const cv::Mat& corrected, double spread, EvidenceBuffers* buffers)
    : corrected_(corrected),
      side_(std::max(3, static_cast<int>(2 * spread) | 1)),
      work_(buffers != nullptr ? *buffers : own_),
      map_(work_.map) {
    map_.create(corrected_.size(), CV_8UC1);
    const cv::Range rows = GridRows();
    Compute(rows.start - kMargin, rows.end + kMargin);
}

void EvidenceMap::Complete() { Compute(0, corrected_.rows); }

void EvidenceMap::Compute(int top, int bottom) {
    const int height = corrected_.rows, r = side_ / 2;
    top = std::max(0, top), bottom = std::min(height, bottom);
    // Each box pass reads r rows either side of those it writes; the paper's box half its side.
    const auto widen = [height](int row, int by) { return std::clamp(row + by, 0, height); };
    const int darkTop = widen(top, -3 * r), darkBottom = widen(bottom, 3 * r);
    const int greenTop = widen(darkTop, -kPaperBox / 2), greenBottom = widen(darkBottom, kPaperBox / 2);
    EvidenceBuffers& b = work_;
    b.green.create(corrected_.size(), CV_8UC1);
    b.dark.create(corrected_.size(), CV_8UC1);
    cv::extractChannel(corrected_.rowRange(greenTop, greenBottom), b.green.rowRange(greenTop, greenBottom), 1);
    BoxMean(b.green, b.paper, kPaperBox, BoxBorder::Reflect101, {darkTop, darkBottom});
    DarknessRows(b.green, b.paper, b.dark, darkTop, darkBottom);
    BoxMean(b.dark, b.spread, side_, BoxBorder::Zero, {widen(top, -2 * r), widen(bottom, 2 * r)});
    BoxMean(b.spread, b.spreadTwice, side_, BoxBorder::Zero, {widen(top, -r), widen(bottom, r)});
    BoxMean(b.spreadTwice, map_, side_, BoxBorder::Zero, {top, bottom});
    top_ = top, bottom_ = bottom;
}

}  // namespace zenvor::scan
