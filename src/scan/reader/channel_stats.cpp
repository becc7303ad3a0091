#include "scan/reader/channel_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace zenvor::scan {
namespace {

// The largest h >= 0 with h * h <= n, for n >= 0.
int FloorSqrt(int n) {
    int h = static_cast<int>(std::sqrt(static_cast<double>(n)));
    while (h > 0 && h * h > n) --h;
    while ((h + 1) * (h + 1) <= n) ++h;
    return h;
}

void RequireBytes(const cv::Mat& picture) {
    if (picture.depth() != CV_8U) throw std::invalid_argument("channel statistics need an 8-bit picture");
}

// Four histograms filled in turn: paper's pixels share a few values, and counting them
// into one histogram makes each count wait for the one before.
struct Counting {
    std::array<std::array<int, 256>, 4> parts{};
    int total = 0;
};

// Counts the first channel of pixels [from, to) of a row of `step`-byte pixels.
template <int kStep>
void CountSpan(const uchar* row, int from, int to, int step, Counting& c) {
    const int s = kStep > 0 ? kStep : step;
    int x = from;
    for (; x + 4 <= to; x += 4) {
        ++c.parts[0][row[x * s]];
        ++c.parts[1][row[(x + 1) * s]];
        ++c.parts[2][row[(x + 2) * s]];
        ++c.parts[3][row[(x + 3) * s]];
    }
    for (; x < to; ++x) ++c.parts[0][row[x * s]];
    c.total += std::max(0, to - from);
}

void Count(const uchar* row, int from, int to, int step, Counting& c) {
    if (step == 4) CountSpan<4>(row, from, to, step, c);
    else if (step == 1) CountSpan<1>(row, from, to, step, c);
    else CountSpan<0>(row, from, to, step, c);
}

}  // namespace

ChannelCounts CountInBox(const cv::Mat& picture, const cv::Rect& box, cv::Point centre, int beyond) {
    RequireBytes(picture);
    Counting c;
    const cv::Rect inside = box & cv::Rect(0, 0, picture.cols, picture.rows);
    const int step = picture.channels();
    const int reach2 = beyond * beyond;
    for (int y = inside.y; y < inside.br().y; ++y) {
        const uchar* row = picture.ptr<uchar>(y);
        const int dy = y - centre.y;
        const int room = reach2 - dy * dy;  // dx * dx < room is left out
        if (room <= 0) {
            Count(row, inside.x, inside.br().x, step, c);
            continue;
        }
        const int half = FloorSqrt(room - 1);
        Count(row, inside.x, std::min(inside.br().x, centre.x - half), step, c);
        Count(row, std::max(inside.x, centre.x + half + 1), inside.br().x, step, c);
    }
    ChannelCounts counts;
    counts.total = c.total;
    for (int v = 0; v < 256; ++v) counts.counts[v] = c.parts[0][v] + c.parts[1][v] + c.parts[2][v] + c.parts[3][v];
    return counts;
}

int ValueAtRank(const ChannelCounts& c, int rank) {
    // Paper is light: a rank past the middle is found sooner from the top. The value there
    // is the one counting up finds: the lowest whose count from the bottom passes `rank`.
    if (rank >= c.total / 2 && rank < c.total) {
        int above = 0;  // pixels of values over v
        for (int v = 255; v > 0; --v) {
            if (above + c.counts[v] >= c.total - rank) return v;
            above += c.counts[v];
        }
        return 0;
    }
    int seen = 0;
    for (int v = 0; v < 256; ++v)
        if ((seen += c.counts[v]) > rank) return v;
    return 255;
}

double PercentileInBox(const cv::Mat& picture, const cv::Rect& box, double part, cv::Point centre, int beyond) {
    const ChannelCounts c = CountInBox(picture, box, centre, beyond);
    if (c.total == 0) return 0;
    return ValueAtRank(c, static_cast<int>(part * (c.total - 1)));
}

double MeanInDisc(const cv::Mat& picture, cv::Point centre, int radius, double outside) {
    RequireBytes(picture);
    if (radius < 0) return outside;
    const int step = picture.channels();
    std::int64_t sum = 0;
    int n = 0;
    const int top = std::max(0, centre.y - radius), bottom = std::min(picture.rows - 1, centre.y + radius);
    for (int y = top; y <= bottom; ++y) {
        const int dy = y - centre.y;
        const int half = FloorSqrt(radius * radius - dy * dy);
        const int from = std::max(0, centre.x - half), to = std::min(picture.cols - 1, centre.x + half);
        const uchar* row = picture.ptr<uchar>(y);
        for (int x = from; x <= to; ++x) sum += row[x * step];
        n += std::max(0, to - from + 1);
    }
    return n == 0 ? outside : static_cast<double>(sum) / n;
}

}  // namespace zenvor::scan
