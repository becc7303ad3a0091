#pragma once
// The adaptive threshold against the mean around each pixel, inverted: what
// adaptiveThreshold(255, ADAPTIVE_THRESH_MEAN_C, THRESH_BINARY_INV, block, below)
// gives, bit for bit, made row by row. OpenCV's box filter behind it writes a whole
// picture of means and reads it again; here the window's column sums move down a row
// at a time, and the mean's rounding is decided in integers.
#include <cstdint>
#include <functional>
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::scan {

// `binary` (the picture's size, its buffer reused when it has them) from an 8-bit
// one-channel `grey`: 255 where the pixel lies at least `below` levels under the mean
// of the block x block square around it (edge pixels repeated past the borders), the
// mean rounded to a whole level as OpenCV rounds it; 0 elsewhere. `block` is odd, 3 to
// 101, `below` within ±255; `binary` may be `grey` itself.
void MeanThresholdInverted(const cv::Mat& grey, int block, int below, cv::Mat& binary);

// The rows of MeanThresholdInverted one at a time, top to bottom, from a source that
// gives the grey rows top to bottom (each asked for once, at most block / 2 + 1 rows
// ahead of the row made, so the source may be overwritten behind that).
class MeanThresholdRows {
public:
    using Source = std::function<void(uint8_t* row)>;
    MeanThresholdRows(int width, int height, int block, int below, Source next);
    // The next row into `out` (the width).
    void Next(uint8_t* out);

private:
    void Take();  // the source's next row and its row sums into their slots
    uint8_t* GreySlot(int row);
    uint16_t* SumSlot(int row);

    int w_, h_, block_, r_;
    int16_t step_;
    int32_t offset_;
    Source next_;
    int y_ = 0, taken_ = 0;         // the next row made, the rows taken from the source
    std::vector<uint8_t> grey_;      // source rows by number modulo r + 2
    std::vector<uint16_t> sums_;     // their row sums by number modulo block + 1
    std::vector<uint16_t> padded_;   // one source row, its ends repeated r past
    std::vector<std::vector<uint16_t>> spans_;  // sums of 2, 4, 8, ... neighbours
    std::vector<int32_t> window_;    // the window's sums, one per column
};

}  // namespace zenvor::scan
