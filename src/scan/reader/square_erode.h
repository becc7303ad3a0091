#pragma once
// Erosion by a square: what cv::erode with a MORPH_RECT element of that side (centred
// anchor, one iteration, the default border) gives, bit for bit, made row by row so
// that a pass can erode the rows it makes as it makes them.
#include <cstdint>
#include <functional>
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::scan {

// Every pixel of an 8-bit one-channel `picture` becomes the least of the side x side
// square around it, in place, pixels past the borders left out (also those of a larger
// picture `picture` is part of, which cv::erode would read). `side` is 1, 3, 5 or 7.
void ErodeSquare(cv::Mat& picture, int side);

// The rows of ErodeSquare one at a time, top to bottom, from a source that gives the
// picture's rows top to bottom (each asked for once, at most side / 2 rows ahead of
// the row made).
class ErodedRows {
public:
    using Source = std::function<void(uint8_t* row)>;
    ErodedRows(int width, int height, int side, Source next);
    void Next(uint8_t* out);

private:
    void Take();  // the source's next row, its least across, into its slot
    const uint8_t* Slot(int row) const;

    int w_, h_, side_, r_;
    Source next_;
    int y_ = 0, taken_ = 0;
    std::vector<uint8_t> padded_;  // one source row, 255 past its ends
    std::vector<uint8_t> ring_;    // rows' least across by number modulo side
};

}  // namespace zenvor::scan
