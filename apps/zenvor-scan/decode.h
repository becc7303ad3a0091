#pragma once
// One still picture of an input, decoded to the RGBA the reader takes, with the
// decoder's complaints kept for the caller to print beside the input's name.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "inputs.h"

namespace zenvor::cli {

struct Decoded {
    cv::Mat rgba;                       // empty when there is no picture
    std::string error;                  // why not
    std::vector<std::string> warnings;  // what the decoder complained of on the way
    int reduction = 1;                  // the picture is the input's size divided by this
};

// An image file, a PDF page, a TIFF page or the picture on standard input. Not for
// videos or cameras. The picture's size is checked from its header first. With
// `longSide` above 0, a JPEG whose long side is at least twice that is decoded
// reduced (libjpeg's DCT scaling by 2, 4 or 8, nearly free) to the smallest picture
// whose long side is still `longSide` or more; other pictures come whole.
Decoded DecodeStill(const Input& input, int longSide = 0);

// A still's long side the marks are first searched for at: a 12-megapixel JPEG is
// decoded a quarter of its size, 1008 x 756, about the cost of a 720p frame.
inline constexpr int kStillLongSide = 1000;

// An image file decoded again, a JPEG reduced by `reduction` (1, 2, 4 or 8) whatever
// its size; any other input as DecodeStill decodes it whole.
Decoded DecodeStillReduced(const Input& input, int reduction);

// A JPEG, PNG, TIFF (its first page), BMP, WebP or PNM picture in memory, told apart by
// its first bytes, not by a name.
Decoded DecodeImageBytes(const std::vector<unsigned char>& bytes, int longSide = 0);

// A JPEG in memory through libjpeg, its warnings collected instead of printed, the
// picture turned as its EXIF orientation says; reduced as DecodeStill says.
Decoded DecodeJpeg(const std::vector<unsigned char>& bytes, int longSide = 0);

// The same reduced by `reduction` (1, 2, 4 or 8) whatever its size.
Decoded DecodeJpegReduced(const std::vector<unsigned char>& bytes, int reduction);

// The reduction DecodeStill picks for a `width` x `height` JPEG: 1, 2, 4 or 8.
int JpegReduction(int width, int height, int longSide);

// A PNG in memory through libpng's simple reader, its warning kept.
Decoded DecodePng(const std::vector<unsigned char>& bytes);

// BGR, BGRA or grey as OpenCV reads them, to the RGBA the reader takes.
cv::Mat ToRgba(const cv::Mat& decoded);

}  // namespace zenvor::cli
