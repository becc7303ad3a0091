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
};

// An image file, a PDF page, a TIFF page or the picture on standard input. Not for
// videos or cameras. The picture's size is checked from its header first.
Decoded DecodeStill(const Input& input);

// A JPEG, PNG, TIFF (its first page), BMP, WebP or PNM picture in memory, told apart by
// its first bytes, not by a name.
Decoded DecodeImageBytes(const std::vector<unsigned char>& bytes);

// A JPEG in memory through libjpeg, its warnings collected instead of printed, the
// picture turned as its EXIF orientation says.
Decoded DecodeJpeg(const std::vector<unsigned char>& bytes);

// A PNG in memory through libpng's simple reader, its warning kept.
Decoded DecodePng(const std::vector<unsigned char>& bytes);

// BGR, BGRA or grey as OpenCV reads them, to the RGBA the reader takes.
cv::Mat ToRgba(const cv::Mat& decoded);

}  // namespace zenvor::cli
