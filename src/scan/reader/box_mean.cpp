#include "scan/reader/box_mean.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zenvor::scan {
namespace {

// The rounding below, a float product plus a half, is exact to the nearest level while the
// box's area stays far below the 2^23 / 255 where float sums lose their last unit (the
// nearest a mean comes to a half is half a level over the area).
constexpr int kLargestSide = 99;

int OpenCvBorder(BoxBorder border) {
    return border == BoxBorder::Zero ? cv::BORDER_CONSTANT : cv::BORDER_REFLECT_101;
}

// Sums of `side` consecutive bytes of `padded` (width + side - 1 long) into out[0, width).
// A window's sum is the one eight pixels before it plus the eight bytes it gains less the
// eight it loses: a step of eight, so that eight sums are taken in one vector add, whatever
// the side. The sums of eight bytes come from pairs, fours and eights, each a plain loop.
void WindowSums(const uint8_t* __restrict padded, int width, int side, uint16_t* __restrict eights,
                uint16_t* __restrict next, uint16_t* __restrict out) {
    constexpr int kStep = 8;
    const int length = width + side - 1;
    int sum = 0;
    for (int i = 0; i < side; ++i) sum += padded[i];
    out[0] = static_cast<uint16_t>(sum);
    const int first = std::min(width, kStep);
    for (int x = 1; x < first; ++x) {
        sum += padded[x + side - 1] - padded[x - 1];
        out[x] = static_cast<uint16_t>(sum);
    }
    if (width <= kStep) return;
    // eights[i]: the sum of padded[i, i + 8), for i + 8 <= length.
    for (int i = 0; i + 1 < length; ++i) next[i] = static_cast<uint16_t>(padded[i] + padded[i + 1]);
    for (int i = 0; i + 3 < length; ++i) eights[i] = static_cast<uint16_t>(next[i] + next[i + 2]);
    for (int i = 0; i + 7 < length; ++i) next[i] = static_cast<uint16_t>(eights[i] + eights[i + 4]);
    const uint16_t* gained = next + side;
    const uint16_t* lost = next;
    for (int x = kStep; x < width; ++x)
        out[x] = static_cast<uint16_t>(out[x - kStep] + gained[x - kStep] - lost[x - kStep]);
}

// A box's sum over its area, to the nearest level. The sum is never negative, and never
// within a float's error of a half (see kLargestSide), so the added half rounds it.
inline uint8_t MeanOf(int32_t sum, float scale) {
    return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(sum) * scale + 0.5f));  // NOLINT(bugprone-incorrect-roundings)
}

// The column sums move down a row: the new row's sums in, the sums of the row a box above
// out, and the means written.
void StepDown(int width, float scale, const uint16_t* __restrict in, const uint16_t* __restrict out,
              int32_t* __restrict columns, uint8_t* __restrict means) {
    for (int x = 0; x < width; ++x) {
        columns[x] += static_cast<int32_t>(in[x]) - static_cast<int32_t>(out[x]);
        means[x] = MeanOf(columns[x], scale);
    }
}

void WriteMeans(int width, float scale, const int32_t* __restrict columns, uint8_t* __restrict out) {
    for (int x = 0; x < width; ++x) out[x] = MeanOf(columns[x], scale);
}

}  // namespace

void BoxMean(const cv::Mat& src, cv::Mat& dst, int side, BoxBorder border, BoxRows rows) {
    CV_Assert(src.type() == CV_8UC1 && side >= 1 && side % 2 == 1 && side <= kLargestSide);
    dst.create(src.size(), CV_8UC1);
    CV_Assert(dst.data != src.data);
    const int width = src.cols, height = src.rows;
    const int top = std::max(0, rows.top);
    const int bottom = rows.bottom < 0 ? height : std::min(height, rows.bottom);
    if (top >= bottom || width == 0) return;
    const int type = OpenCvBorder(border);
    const int r = side / 2, padded = width + side - 1;
    std::vector<int> left(r), right(r);  // the columns the border bytes copy, -1 for zero
    for (int j = 0; j < r; ++j) {
        left[j] = cv::borderInterpolate(j - r, width, type);
        right[j] = cv::borderInterpolate(width + j, width, type);
    }
    std::vector<uint8_t> line(padded);
    std::vector<uint16_t> level(padded), next(padded);
    // The row sums of the box's rows and of the row just above it, which leaves the box next.
    const int slots = side + 1;
    std::vector<uint16_t> ring(static_cast<size_t>(slots) * width);
    std::vector<int32_t> columns(width, 0);
    const auto rowSums = [&](int v, uint16_t* out) {
        const int y = cv::borderInterpolate(v, height, type);
        if (y < 0) {
            std::fill(out, out + width, uint16_t{0});
            return;
        }
        const uint8_t* row = src.ptr<uint8_t>(y);
        for (int j = 0; j < r; ++j) {
            line[j] = left[j] < 0 ? 0 : row[left[j]];
            line[r + width + j] = right[j] < 0 ? 0 : row[right[j]];
        }
        std::memcpy(line.data() + r, row, width);
        WindowSums(line.data(), width, side, level.data(), next.data(), out);
    };
    const auto slotOf = [&](int v) { return ring.data() + static_cast<size_t>(((v % slots) + slots) % slots) * width; };
    const float scale = 1.0f / static_cast<float>(side * side);
    for (int v = top - r; v <= top + r; ++v) {
        uint16_t* slot = slotOf(v);
        rowSums(v, slot);
        for (int x = 0; x < width; ++x) columns[x] += slot[x];
    }
    WriteMeans(width, scale, columns.data(), dst.ptr<uint8_t>(top));
    for (int y = top + 1; y < bottom; ++y) {
        rowSums(y + r, slotOf(y + r));
        StepDown(width, scale, slotOf(y + r), slotOf(y - r - 1), columns.data(), dst.ptr<uint8_t>(y));
    }
}

}  // namespace zenvor::scan
