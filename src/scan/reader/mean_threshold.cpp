#include "scan/reader/mean_threshold.h"

#include <algorithm>
#include <stdexcept>

namespace zenvor::scan {
namespace {

void Pairs(const uint16_t* __restrict in, int span, int n, uint16_t* __restrict out) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(in[i] + in[i + span]);
}

void AddTo(const uint16_t* __restrict in, int n, uint16_t* __restrict sums) {
    for (int i = 0; i < n; ++i) sums[i] = static_cast<uint16_t>(sums[i] + in[i]);
}

// The window moved down a row: `entering` row sums added, `leaving` taken away.
void MoveWindow(const uint16_t* __restrict entering, const uint16_t* __restrict leaving, int w,
                int32_t* __restrict window) {
    for (int x = 0; x < w; ++x) window[x] += static_cast<int32_t>(entering[x]) - static_cast<int32_t>(leaving[x]);
}

// 255 where 2 sum >= step g + offset, else 0. `step` fits 16 bits, so the product is
// one widening multiply.
void Decide(const int32_t* __restrict window, const uint8_t* __restrict grey, int w, int16_t step, int32_t offset,
            uint8_t* __restrict out) {
    for (int x = 0; x < w; ++x) {
        const int32_t level = static_cast<int32_t>(static_cast<int16_t>(grey[x])) * step;
        out[x] = 2 * window[x] >= level + offset ? 255 : 0;
    }
}

}  // namespace

MeanThresholdRows::MeanThresholdRows(int width, int height, int block, int below, Source next)
    : w_(width), h_(height), block_(block), r_(block / 2), next_(std::move(next)) {
    if (block < 3 || block > 101 || block % 2 == 0)
        throw std::invalid_argument("MeanThresholdInverted needs an odd block of 3 to 101");
    if (below < -255 || below > 255) throw std::invalid_argument("MeanThresholdInverted: below lies within ±255");
    if (width < 1 || height < 1) throw std::invalid_argument("MeanThresholdRows needs a picture");
    // OpenCV's mean is round(sum / area) taken in single precision. With an odd area the
    // exact quotient is never a half, and up to 101 x 101 the float's error (under 255 x
    // 2^-23) is smaller than its distance from one (at least 1 / (2 area)), so the
    // rounding is the exact one: mean >= g + below exactly when
    // 2 sum >= (2 (g + below) - 1) area.
    const int32_t area = block * block;
    step_ = static_cast<int16_t>(2 * area);
    offset_ = 2 * area * below - area;
    grey_.resize(static_cast<size_t>(r_ + 2) * w_);
    sums_.resize(static_cast<size_t>(block + 1) * w_);
    padded_.resize(w_ + block - 1);
    for (int span = 1; span * 2 <= block; span *= 2) spans_.emplace_back(padded_.size() - span * 2 + 1);
    window_.assign(w_, 0);
    // The window of row 0: row 0 repeated r times above it, then rows 0 to r.
    for (int i = 0; i <= r_ && i < h_; ++i) Take();
    for (int y = -r_; y <= r_; ++y) {
        const uint16_t* sums = SumSlot(std::clamp(y, 0, h_ - 1));
        for (int x = 0; x < w_; ++x) window_[x] += sums[x];
    }
}

uint8_t* MeanThresholdRows::GreySlot(int row) { return grey_.data() + static_cast<size_t>(row % (r_ + 2)) * w_; }

uint16_t* MeanThresholdRows::SumSlot(int row) { return sums_.data() + static_cast<size_t>(row % (block_ + 1)) * w_; }

// Row sums of `block` neighbours, built from sums of 1, 2, 4, ... neighbours so that
// every pass is a plain vector add (a running sum is one long chain of adds). A sum of
// up to 101 levels of 255 fits 16 bits.
void MeanThresholdRows::Take() {
    const int row = taken_++;
    uint8_t* grey = GreySlot(row);
    next_(grey);
    std::fill(padded_.begin(), padded_.begin() + r_, grey[0]);
    std::copy(grey, grey + w_, padded_.begin() + r_);
    std::fill(padded_.begin() + r_ + w_, padded_.end(), grey[w_ - 1]);
    const uint16_t* previous = padded_.data();
    int span = 1;
    for (std::vector<uint16_t>& level : spans_) {
        Pairs(previous, span, static_cast<int>(level.size()), level.data());
        previous = level.data();
        span *= 2;
    }
    // The block as spans of falling powers of two, each starting where the last ended.
    uint16_t* sums = SumSlot(row);
    std::fill(sums, sums + w_, uint16_t{0});
    int offset = 0;
    for (int k = static_cast<int>(spans_.size()); k >= 0; --k) {
        if ((block_ & (1 << k)) == 0) continue;
        AddTo((k == 0 ? padded_.data() : spans_[k - 1].data()) + offset, w_, sums);
        offset += 1 << k;
    }
}

void MeanThresholdRows::Next(uint8_t* out) {
    const int y = y_++;
    Decide(window_.data(), GreySlot(y), w_, step_, offset_, out);
    if (y + 1 >= h_) return;
    // Down a row: row y + r + 1 (the last row repeated past the bottom) enters, row
    // y - r (the first row repeated past the top) leaves.
    const int entering = std::min(y + r_ + 1, h_ - 1);
    if (entering == taken_) Take();
    MoveWindow(SumSlot(entering), SumSlot(std::max(y - r_, 0)), w_, window_.data());
}

void MeanThresholdInverted(const cv::Mat& grey, int block, int below, cv::Mat& binary) {
    if (grey.type() != CV_8UC1) throw std::invalid_argument("MeanThresholdInverted needs an 8-bit grey picture");
    const cv::Mat source = grey;  // its rows are taken before `binary` overwrites them
    binary.create(grey.rows, grey.cols, CV_8UC1);
    if (grey.empty()) {
        if (block < 3 || block > 101 || block % 2 == 0) throw std::invalid_argument("MeanThresholdInverted needs an odd block of 3 to 101");
        return;
    }
    int taken = 0;
    MeanThresholdRows rows(grey.cols, grey.rows, block, below, [&](uint8_t* out) {
        const uint8_t* in = source.ptr<uint8_t>(taken++);
        std::copy(in, in + source.cols, out);
    });
    for (int y = 0; y < grey.rows; ++y) rows.Next(binary.ptr<uint8_t>(y));
}

}  // namespace zenvor::scan
