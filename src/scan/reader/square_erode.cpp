/*
 * Erodes a grey picture by a square in two steps. Each source row is reduced to its least across,
 * then the rows within reach of an output row are combined column by column. The reduced rows wait
 * in a ring of `side` slots, so the result may overwrite the picture still being read.
 */
#include "scan/reader/square_erode.h"

#include <algorithm>
#include <stdexcept>

namespace zenvor::scan {
namespace {

void LeastWith(const uint8_t* __restrict row, int w, uint8_t* __restrict out) {
    for (int x = 0; x < w; ++x) out[x] = std::min(out[x], row[x]);
}

// The least of the 2 R + 1 bytes from each x on, in one pass.
template <int R>
void LeastAcross(const uint8_t* __restrict padded, int w, uint8_t* __restrict out) {
    // The picture's byte x sits at padded[x + R], so bytes x to x + 2 R are the window centred on
    // it.
    for (int x = 0; x < w; ++x) {
        uint8_t m = padded[x];
        for (int d = 1; d <= 2 * R; ++d) m = std::min(m, padded[x + d]);
        out[x] = m;
    }
}

void LeastAcross(const uint8_t* padded, int w, int r, uint8_t* out) {
    switch (r) {
        case 0: return LeastAcross<0>(padded, w, out);
        case 1: return LeastAcross<1>(padded, w, out);
        case 2: return LeastAcross<2>(padded, w, out);
        default: return LeastAcross<3>(padded, w, out);
    }
}

}  // namespace

ErodedRows::ErodedRows(int width, int height, int side, Source next)
    : w_(width), h_(height), side_(side), r_(side / 2), next_(std::move(next)) {
    if (side < 1 || side > 7 || side % 2 == 0) throw std::invalid_argument("ErodeSquare needs a side of 1, 3, 5 or 7");
    padded_.assign(w_ + 2 * r_, uint8_t{255});
    ring_.resize(static_cast<size_t>(side_) * w_);
    // Rows 0 to r - 1 go in now, since each Next takes at most one more; a shorter picture gives
    // just its h rows.
    for (int row = 0; row < r_ && row < h_; ++row) Take();
}

const uint8_t* ErodedRows::Slot(int row) const { return ring_.data() + static_cast<size_t>(row % side_) * w_; }

void ErodedRows::Take() {
    const int row = taken_++;
    next_(padded_.data() + r_);
    // With side 3, row 6 goes into slot 0 over row 3, which output row 5 (rows 4 to 6) no longer
    // needs.
    uint8_t* out = ring_.data() + static_cast<size_t>(row % side_) * w_;
    LeastAcross(padded_.data(), w_, r_, out);
}

void ErodedRows::Next(uint8_t* out) {
    const int y = y_++;
    // Rows y - r to y + r: the one entering is taken before `out` may overwrite it.
    if (y + r_ < h_) Take();
    const int first = std::max(0, y - r_), last = std::min(h_ - 1, y + r_);
    std::copy(Slot(first), Slot(first) + w_, out);
    for (int row = first + 1; row <= last; ++row) LeastWith(Slot(row), w_, out);
}

void ErodeSquare(cv::Mat& picture, int side) {
    if (picture.type() != CV_8UC1) throw std::invalid_argument("ErodeSquare needs an 8-bit grey picture");
    if (picture.empty() || side == 1) return;
    int taken = 0;
    ErodedRows rows(picture.cols, picture.rows, side, [&](uint8_t* out) {
        // Output row y is written only after row y + r was copied out, so no eroded row is read
        // here.
        const uint8_t* in = picture.ptr<uint8_t>(taken++);
        std::copy(in, in + picture.cols, out);
    });
    for (int y = 0; y < picture.rows; ++y) rows.Next(picture.ptr<uint8_t>(y));
}

}  // namespace zenvor::scan
