/*
 * Parses picture dimensions out of leading header bytes and words the refusals for sizes that
 * cannot be read. Each format's parser checks its own signature and returns nothing for bytes it
 * does not know, so they can be tried in turn. Sizes travel as doubles, so neither a huge declared
 * side nor the product of two overflows an integer before the limit is tested. The parsers pass on
 * zero or negative sides as declared, and PictureSizeRefusal turns those down.
 */
#include "picture_size.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include <webp/decode.h>

namespace zenvor::cli {
namespace {

// Prints no decimals and no exponent. snprintf cuts a number of more than 31 digits rather than
// run past the buffer.
std::string whole(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// Goes from the highest byte down, so 2C 01 gives 0x012C, which is 300. Nothing is bounds-checked
// here: the caller must know that `at + bytes` lies within `b`.
std::int64_t littleEndian(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    if (bytes == 4) return static_cast<std::int32_t>(v);  // BMP sizes are signed
    return static_cast<std::int64_t>(v);
}

std::optional<PictureSize> bmpSize(const std::vector<unsigned char>& b) {
    // The last field read below is the height, bytes 22 to 25, so 26 bytes cover every read.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::int64_t header = littleEndian(b, 14, 4);
    if (header == 12)  // the old OS/2 header: 16-bit unsigned sizes
        return PictureSize{double(littleEndian(b, 18, 2)), double(littleEndian(b, 20, 2))};
    // A negative height stores the rows top-down.
    return PictureSize{double(littleEndian(b, 18, 4)), std::fabs(double(littleEndian(b, 22, 4)))};
}

// PNM: "P1" to "P6", then width and height as decimal text between blanks and comments.
std::optional<PictureSize> pnmSize(const std::vector<unsigned char>& b) {
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return std::nullopt;
    std::size_t at = 2;
    double sides[2] = {0, 0};
    for (double& side : sides) {
        while (at < b.size() && (std::isspace(b[at]) || b[at] == '#')) {
            if (b[at] == '#')
                while (at < b.size() && b[at] != '\n') ++at;
            else
                ++at;
        }
        if (at >= b.size() || !std::isdigit(b[at])) return std::nullopt;
        for (; at < b.size() && std::isdigit(b[at]); ++at) side = side * 10 + (b[at] - '0');
    }
    return PictureSize{sides[0], sides[1]};
}

std::optional<PictureSize> webpSize(const std::vector<unsigned char>& b) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WEBP")
        return std::nullopt;
    int width = 0, height = 0;
    if (!WebPGetInfo(b.data(), b.size(), &width, &height)) return std::nullopt;
    return PictureSize{double(width), double(height)};
}

}  // namespace

std::optional<std::string> PictureSizeRefusal(PictureSize size, const std::string& subject) {
    const double w = size.width, h = size.height;
    // Negated as a whole so that NaN, which fails every comparison, is refused too.
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) return "the picture has no size";
    const std::string shown = whole(w) + " x " + whole(h) + " pixels";
    // The limit itself passes: 20000 x 10000 is exactly 200e6.
    if (w * h > kMaxPicturePixels)
        return subject + " " + shown + ", larger than the " + whole(kMaxPicturePixels / 1e6) +
               " megapixels this tool reads";
    return std::nullopt;
}

std::optional<std::string> TooSmallToRead(PictureSize size, const std::string& subject) {
    if (size.width >= kMinPictureSide && size.height >= kMinPictureSide) return std::nullopt;
    return subject + " " + whole(size.width) + " x " + whole(size.height) +
           " pixels, too small to hold a form, which needs " + whole(kMinPictureSide) + " on each side";
}

std::optional<PictureSize> HeaderSizeOfOtherFormats(const std::vector<unsigned char>& bytes) {
    if (auto s = bmpSize(bytes)) return s;
    if (auto s = pnmSize(bytes)) return s;
    return webpSize(bytes);
}

}  // namespace zenvor::cli
