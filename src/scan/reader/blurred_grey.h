#pragma once
// The grey picture of an RGBA sheet smoothed by a 5 x 5 Gaussian: what
// cvtColor(COLOR_RGBA2GRAY) followed by GaussianBlur(5 x 5, sigma 0) gives, bit for
// bit, made row by row from five smoothed rows kept in a ring. OpenCV's pair writes a
// whole grey picture and reads it again, each call dispatched on its own; here each
// sheet pixel is read once and a pass that wants the rows takes them as they are made.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::scan {

// `blurred` (8-bit, one channel, the picture's size; its buffer reused when it has
// them) from an 8-bit RGBA `rgba`: grey (R 0.299, G 0.587, B 0.114 in 15-bit fixed
// point, rounded), then the 1-4-6-4-1 kernel across and down, the borders mirrored
// without repeating the edge (BORDER_REFLECT_101), rounded half up.
void BlurredGrey(const cv::Mat& rgba, cv::Mat& blurred);

// The rows of BlurredGrey one at a time, top to bottom. The picture is at least 3 x 3
// and outlives this.
class BlurredGreyRows {
public:
    explicit BlurredGreyRows(const cv::Mat& rgba);
    // The next row into `out` (the picture's width).
    void Next(uint8_t* out);

private:
    void Smooth(int row);  // picture row `row` in grey, smoothed across, into its slot
    const uint16_t* Slot(int row) const;

    const cv::Mat& rgba_;
    int y_ = 0;
    std::vector<uint8_t> grey_;   // one grey row, mirrored 2 past either end
    std::vector<uint16_t> ring_;  // five smoothed rows by row number modulo 5
};

}  // namespace zenvor::scan
