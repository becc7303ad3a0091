/*
 * Reads the sheet's rows a single time and writes each byte to two pictures, one unchanged and one
 * capped at 254.
 */
#include "scan/reader/lower_white.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace zenvor::scan {

void CopyAndLowerWhite(const cv::Mat& sheet, cv::Mat& kept, cv::Mat& lowered) {
    if (sheet.depth() != CV_8U) throw std::invalid_argument("CopyAndLowerWhite needs an 8-bit picture");
    kept.create(sheet.size(), sheet.type());
    lowered.create(sheet.size(), sheet.type());
    // create() keeps a buffer that already fits, so outputs sharing pixels reach this test still
    // shared; the __restrict pointers below rely on separate rows.
    if (kept.data == sheet.data || lowered.data == sheet.data || kept.data == lowered.data)
        throw std::invalid_argument("CopyAndLowerWhite needs three pictures apart");
    const int n = sheet.cols * sheet.channels();
    for (int y = 0; y < sheet.rows; ++y) {
        const uint8_t* __restrict in = sheet.ptr<uint8_t>(y);
        uint8_t* __restrict same = kept.ptr<uint8_t>(y);
        uint8_t* __restrict low = lowered.ptr<uint8_t>(y);
        for (int i = 0; i < n; ++i) {
            same[i] = in[i];
            low[i] = std::min<uint8_t>(in[i], 254);
        }
    }
}

}  // namespace zenvor::scan
