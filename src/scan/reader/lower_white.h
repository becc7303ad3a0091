#pragma once
// The two copies of a warped sheet the reading starts from, taken in one pass: one as
// it is, and one with every channel at most 254, what cv::min(sheet, 254) gives (so
// that only the rules' paint is saturated). Two copies and a cv::min read the sheet
// three times; a 640 x 497 RGBA sheet no longer fits a core's cache, so each read counts.
#include <opencv2/core.hpp>

namespace zenvor::scan {

// `kept` as an exact copy of the 8-bit `sheet`, `lowered` with every channel (alpha
// too) min(value, 254); their buffers reused when they have the size and type.
// Neither may share `sheet`'s pixels.
void CopyAndLowerWhite(const cv::Mat& sheet, cv::Mat& kept, cv::Mat& lowered);

}  // namespace zenvor::scan
