#pragma once
// Where the print and the pencil are on the corrected sheet, for the grid registration:
// darkness in the green channel (where the pink print shows) against the paper around,
// spread by three box passes (nearly a Gaussian of the spread), so that a ring and a filled
// bubble alike peak at their middle.
//
// Only the bubble grids' rows and a margin above and below are worked out at first: the
// registration reads the map there alone unless a bend moves a row farther, and then the
// rest of the map is worked out once, so every value read is the whole map's.
#include <opencv2/core.hpp>

namespace zenvor::scan {

// The pictures a map is worked out in, kept across sheets so that none is allocated (and
// its pages faulted in) again for every photo.
struct EvidenceBuffers {
    cv::Mat green, paper, dark, spread, spreadTwice, map;
};

class EvidenceMap {
public:
    // `corrected`: the 640 x 497 RGBA warp by the corners (kept, not copied); `buffers`, when
    // given, outlive the map, which works in them.
    EvidenceMap(const cv::Mat& corrected, double spread, EvidenceBuffers* buffers = nullptr);
    EvidenceMap(const EvidenceMap&) = delete;
    EvidenceMap& operator=(const EvidenceMap&) = delete;

    // The evidence at sheet pixel (x, y), 0 off the sheet.
    int At(int x, int y) {
        if (x < 0 || y < 0 || x >= map_.cols || y >= map_.rows) return 0;
        if (y < top_ || y >= bottom_) Complete();
        return map_.ptr<uchar>(y)[x];
    }

    // Whether every pixel of `area` is on the sheet and worked out, so that the map's own
    // pixels (data(), step() bytes a row) can be read there without a check each.
    bool Holds(const cv::Rect& area) const {
        return area.x >= 0 && area.y >= top_ && area.x + area.width <= map_.cols && area.y + area.height <= bottom_;
    }
    const uint8_t* data() const { return map_.data; }
    size_t step() const { return map_.step[0]; }

    // The rows worked out so far, [top, bottom).
    int top() const { return top_; }
    int bottom() const { return bottom_; }

private:
    void Compute(int top, int bottom);
    void Complete();

    cv::Mat corrected_;
    int side_;
    EvidenceBuffers own_;
    EvidenceBuffers& work_;
    cv::Mat& map_;  // work_.map
    int top_ = 0, bottom_ = 0;
};

}  // namespace zenvor::scan
