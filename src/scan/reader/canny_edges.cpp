#include "scan/reader/canny_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zenvor::scan {
namespace {

using Row = std::int16_t*;

// Map values while thinning: 0 a candidate, 1 no edge, 2 an edge.
constexpr std::uint8_t kCandidate = 0, kNoEdge = 1, kEdge = 2;

// tan(22.5 degrees) in 1/32768, as the library rounds it.
constexpr int kShift = 15;
constexpr int kTan22 = 13573;

// One picture row with its ends repeated (the library's replicated border) turned into
// the two horizontal halves of the 3 x 3 Sobel kernels: the difference across a pixel
// and the 1-2-1 sum along it.
void HorizontalParts(const std::uint8_t* __restrict row, int width, std::int16_t* __restrict padded,
                     std::int16_t* __restrict across, std::int16_t* __restrict along) {
    padded[0] = row[0];
    for (int x = 0; x < width; ++x) padded[x + 1] = row[x];
    padded[width + 1] = row[width - 1];
    for (int x = 0; x < width; ++x) {
        across[x] = static_cast<std::int16_t>(padded[x + 2] - padded[x]);
        along[x] = static_cast<std::int16_t>(padded[x] + 2 * padded[x + 1] + padded[x + 2]);
    }
}

// The derivatives and L1 magnitude of a row from its neighbours' horizontal parts; the
// magnitude row has a zero on either side, where the library pads it.
// The rows never overlap (restrict), which lets the compiler vectorise the loop.
void Derivatives(const std::int16_t* __restrict acrossUp, const std::int16_t* __restrict across,
                 const std::int16_t* __restrict acrossDown, const std::int16_t* __restrict alongUp,
                 const std::int16_t* __restrict alongDown, int width, std::int16_t* __restrict dx,
                 std::int16_t* __restrict dy, std::int16_t* __restrict magnitude) {
    for (int x = 0; x < width; ++x) {
        // Both fit 16 bits (at most 4 x 255), as does their magnitude.
        const std::int16_t gx = static_cast<std::int16_t>(acrossUp[x] + 2 * across[x] + acrossDown[x]);
        const std::int16_t gy = static_cast<std::int16_t>(alongDown[x] - alongUp[x]);
        dx[x] = gx;
        dy[x] = gy;
        const std::int16_t ax = gx < 0 ? static_cast<std::int16_t>(-gx) : gx;
        const std::int16_t ay = gy < 0 ? static_cast<std::int16_t>(-gy) : gy;
        magnitude[x + 1] = static_cast<std::int16_t>(ax + ay);
    }
    magnitude[0] = magnitude[width + 1] = 0;
}

// A pixel of magnitude `m` is a local maximum across its gradient's direction (of four:
// across, along, and the two diagonals), the library's ties kept: strict toward the
// row above and the left, not strict toward the right and below except on diagonals.
bool LocalMaximum(int m, int gx, int gy, const std::int16_t* up, const std::int16_t* here, const std::int16_t* down) {
    const int x = std::abs(gx);
    const int y = std::abs(gy) << kShift;
    const int tan22x = x * kTan22;
    if (y < tan22x) return m > here[-1] && m >= here[1];
    const int tan67x = tan22x + (x << (kShift + 1));
    if (y > tan67x) return m > up[0] && m >= down[0];
    const int s = (gx ^ gy) < 0 ? -1 : 1;
    return m > up[-s] && m > down[s];
}

// Thins row `y` of the map: candidates where the magnitude beats `low` and is a local
// maximum, edges (pushed for linking) where it beats `high` as well.
void ThinRow(const Row up, const Row here, const Row down, const Row dx, const Row dy, int width, int low, int high,
             std::uint8_t* map, std::ptrdiff_t mapStep, std::vector<std::uint8_t*>& stack) {
    for (int x = 0; x < width; ++x) {
        const int m = here[x + 1];
        if (m <= low || !LocalMaximum(m, dx[x], dy[x], up + x + 1, here + x + 1, down + x + 1)) {
            map[x] = kNoEdge;
            continue;
        }
        // A strong pixel beside one already pushed is linked from it.
        if (m > high && map[x - 1] != kEdge && map[x - mapStep] != kEdge) {
            map[x] = kEdge;
            stack.push_back(map + x);
        } else {
            map[x] = kCandidate;
        }
    }
}

// Candidates reached from an edge through candidates (the eight neighbours) become edges.
void Link(std::ptrdiff_t mapStep, std::vector<std::uint8_t*>& stack) {
    const std::ptrdiff_t around[8] = {-1, 1, -mapStep - 1, -mapStep, -mapStep + 1, mapStep - 1, mapStep, mapStep + 1};
    while (!stack.empty()) {
        std::uint8_t* m = stack.back();
        stack.pop_back();
        for (std::ptrdiff_t d : around)
            if (m[d] == kCandidate) {
                m[d] = kEdge;
                stack.push_back(m + d);
            }
    }
}

}  // namespace

void CannyEdges(const cv::Mat& picture, cv::Mat& edges, double lowThreshold, double highThreshold,
                CannyBuffers* buffers) {
    CV_Assert(picture.type() == CV_8UC1);
    if (lowThreshold > highThreshold) std::swap(lowThreshold, highThreshold);
    const int low = static_cast<int>(std::floor(lowThreshold));
    const int high = static_cast<int>(std::floor(highThreshold));
    edges.create(picture.size(), CV_8UC1);
    const int width = picture.cols, height = picture.rows;
    if (width == 0 || height == 0) return;
    CannyBuffers fresh;
    CannyBuffers& work = buffers != nullptr ? *buffers : fresh;

    // Rows of width + 2: the padded picture row; three rows' horizontal parts (across,
    // along); three rows' magnitudes; the derivatives of the row being thinned and the
    // one after it.
    const size_t step = static_cast<size_t>(width) + 2;
    work.rows.assign(step * (1 + 6 + 3 + 4), 0);
    Row padded = work.rows.data();
    Row across[3], along[3], magnitude[3], dx[2], dy[2];
    for (int k = 0; k < 3; ++k) {
        across[k] = padded + step * (1 + k);
        along[k] = padded + step * (4 + k);
        magnitude[k] = padded + step * (7 + k);
    }
    for (int k = 0; k < 2; ++k) {
        dx[k] = padded + step * (10 + 2 * k);
        dy[k] = padded + step * (11 + 2 * k);
    }
    const std::ptrdiff_t mapStep = static_cast<std::ptrdiff_t>(step);
    // Every inner cell of the map is written while thinning: only its border is set here.
    work.map.resize(step * (static_cast<size_t>(height) + 2));
    std::uint8_t* map = work.map.data();
    std::fill(map, map + step, kNoEdge);
    std::fill(map + step * (height + 1), map + step * (height + 2), kNoEdge);
    for (int y = 1; y <= height; ++y) map[step * y] = map[step * y + width + 1] = kNoEdge;
    work.stack.clear();

    // Parts of rows y - 1, y, y + 1 (rows past the edges repeat it) in slots by row % 3.
    const auto parts = [&](int y) {
        const int k = (y + 3) % 3;
        HorizontalParts(picture.ptr<std::uint8_t>(std::clamp(y, 0, height - 1)), width, padded, across[k], along[k]);
    };
    parts(-1);
    parts(0);
    // Magnitudes of the rows above, at and below the one thinned; zero past the picture.
    Row up = magnitude[0], here = magnitude[1], down = magnitude[2];
    std::fill(up, up + step, 0);
    const auto derive = [&](int y, Row mag, int slot) {
        if (y >= height) {
            std::fill(mag, mag + step, 0);
            return;
        }
        parts(y + 1);
        Derivatives(across[(y + 2) % 3], across[y % 3], across[(y + 1) % 3], along[(y + 2) % 3], along[(y + 1) % 3],
                    width, dx[slot], dy[slot], mag);
    };
    derive(0, here, 0);
    for (int y = 0; y < height; ++y) {
        derive(y + 1, down, (y + 1) % 2);
        ThinRow(up, here, down, dx[y % 2], dy[y % 2], width, low, high, map + mapStep * (y + 1) + 1,
                mapStep, work.stack);
        std::swap(up, here);
        std::swap(here, down);
    }
    Link(mapStep, work.stack);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* m = map + mapStep * (y + 1) + 1;
        std::uint8_t* out = edges.ptr<std::uint8_t>(y);
        for (int x = 0; x < width; ++x) out[x] = m[x] == kEdge ? 255 : 0;
    }
}

}  // namespace zenvor::scan
