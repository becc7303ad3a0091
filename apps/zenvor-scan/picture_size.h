#pragma once
// How large a picture the tool decodes and reads. The size comes from the file's header
// and is checked before any pixel is decoded, so a few bytes that declare a huge
// picture cost nothing; a picture too small to hold a form is not read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zenvor::cli {

// 200 megapixels: the largest phone camera's photos (16320 x 12240) and an A3 scan at
// 600 dpi (70 MP) fit. Decoded as RGBA such a picture takes 800 MB.
inline constexpr double kMaxPicturePixels = 200e6;
// Below this on either side no form's five marks can be told apart.
inline constexpr double kMinPictureSide = 32;
// A file read whole before decoding is at most this large.
inline constexpr std::uintmax_t kMaxPictureFileBytes = std::uintmax_t{1} << 30;

struct PictureSize {
    double width = 0;
    double height = 0;
};

// Why a picture of this size is not decoded (too large, or no size at all); nothing
// when it is. `subject` starts the sentence: "the picture is 60000 x 60000 pixels, ...".
std::optional<std::string> PictureSizeRefusal(PictureSize size, const std::string& subject = "the picture is");

// Why a decoded picture of this size is not read: too small to hold a form.
std::optional<std::string> TooSmallToRead(PictureSize size, const std::string& subject = "the picture is");

// The size a BMP, PNM (P1 to P6) or WebP header declares; nothing when `bytes` start
// with none of these or the header is cut short.
std::optional<PictureSize> HeaderSizeOfOtherFormats(const std::vector<unsigned char>& bytes);

}  // namespace zenvor::cli
