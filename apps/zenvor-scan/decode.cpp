/*
 * Turns a still input into an upright or plain RGBA picture, or into a text saying why not. The
 * input's kind picks the way to the bytes, and the leading bytes, not the file name, pick the
 * decoder: libjpeg, libpng, the TIFF reader, or OpenCV for the rest. On the JPEG, PNG and OpenCV
 * paths the size in the header is checked first and the pixels are then taken from the budget,
 * both before the picture is decoded. Only JPEGs can be decoded at a reduced size.
 */
#include "decode.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include <jpeglib.h>
#include <png.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "orientation.h"
#include "pages.h"
#include "picture_budget.h"
#include "picture_size.h"

namespace zenvor::cli {
namespace {

// Carries libjpeg's error manager together with what the callbacks collect. `warnings` points to
// the caller's list, which must outlive the decode.
struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands this pointer back
    std::jmp_buf fatal;
    std::vector<std::string>* warnings;
    std::string fatalText;
    std::optional<std::string> sizeRefusal;  // the header's size is not decoded
};

std::string messageOf(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    return text;
}

void onJpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::string text = messageOf(info);
    // Drops only a repeat of the last warning: A, A, B, A is kept as A, B, A.
    if (errors->warnings->empty() || errors->warnings->back() != text)
        errors->warnings->push_back(std::move(text));
}

// libjpeg does not expect this handler to return, so it jumps back to the setjmp in
// decodeJpegRgba. The message is stored first, because the jump abandons the frames in between.
[[noreturn]] void onJpegFatal(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->fatalText = messageOf(info);
    std::longjmp(errors->fatal, 1);
}

// Builds the number from its highest byte down. Big-endian 01 12 and little-endian 12 01 both give
// 0x0112. It checks no bounds itself.
unsigned readUnsigned(const unsigned char* p, int bytes, bool bigEndian) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i) v |= unsigned(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return v;
}

// The Orientation entry of IFD0 in an APP1 Exif block; 1 (upright) when there is none.
int exifOrientation(const jpeg_saved_marker_ptr markers) {
    for (jpeg_saved_marker_ptr m = markers; m != nullptr; m = m->next) {
        const unsigned char* d = m->data;
        const unsigned n = m->data_length;
        // 14 bytes are the least that can hold the six-byte Exif prefix and the eight-byte TIFF
        // header read below.
        if (m->marker != JPEG_APP0 + 1 || n < 14 || std::string(reinterpret_cast<const char*>(d), 4) != "Exif")
            continue;
        // Offsets inside the block count from the TIFF header, so both the pointer and the size
        // skip the prefix.
        const unsigned char* tiff = d + 6;
        const unsigned size = n - 6;
        const bool big = tiff[0] == 'M';
        const unsigned ifd = readUnsigned(tiff + 4, 4, big);
        if (ifd + 2 > size) return 1;
        const unsigned entries = readUnsigned(tiff + ifd, 2, big);
        // The entry count comes from the file, so each entry's end is also compared with the
        // block: with ifd 8 and size 40, two entries end at 22 and 34, and a third would end at 46
        // and is not read.
        for (unsigned e = 0; e < entries && ifd + 2 + 12 * (e + 1) <= size; ++e) {
            const unsigned char* entry = tiff + ifd + 2 + 12 * e;
            // A two-byte value fills the first half of the entry's four-byte value field in either
            // byte order; reading four bytes would give a wrong number for big-endian files.
            if (readUnsigned(entry, 2, big) == 0x0112) return static_cast<int>(readUnsigned(entry + 8, 2, big));
        }
    }
    return 1;
}

// Kept apart from anything with a destructor: longjmp skips them.
// `reduction` 0 on entry: the one JpegReduction picks for `longSide`.
bool decodeJpegRgba(const std::vector<unsigned char>& bytes, int longSide, cv::Mat& rgba,
                    int& orientation, int& reduction, JpegErrors& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.emit_message = onJpegMessage;
    errors.manager.error_exit = onJpegFatal;
    // Returns 0 when first passed and 1 when onJpegFatal jumps back, so a fatal error in the calls
    // below ends here. The caller tells this false from a size refusal by sizeRefusal.
    if (setjmp(errors.fatal)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Must come before the header is read, as libjpeg otherwise drops the APP1 data that holds the
    // orientation.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    // Straight to the reader's RGBA: no conversion pass over the picture afterwards.
    info.out_color_space = JCS_EXT_RGBA;
    if (reduction == 0)
        reduction = JpegReduction(static_cast<int>(info.image_width),
                                  static_cast<int>(info.image_height), longSide);
    // The header's size is checked before a row is decoded: the whole picture's, even
    // when it is decoded reduced, since a reduced decode still reads all its data.
    errors.sizeRefusal = PictureSizeRefusal({double(info.image_width), double(info.image_height)});
    if (errors.sizeRefusal) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(reduction);
    // Charges the reduced picture, rounded up per side as libjpeg does: 4001 x 3000 at reduction 2
    // takes 2001 x 1500 pixels. It comes before the decompressor and the picture get their memory.
    TakePixels(std::ceil(double(info.image_width) / reduction) * std::ceil(double(info.image_height) / reduction));
    jpeg_start_decompress(&info);
    // The markers belong to `info`, so they are read before it is destroyed.
    orientation = exifOrientation(info.marker_list);
    // The output size is settled only once decompression has started. Rows are then decoded
    // straight into the picture, with output_scanline moving on at each read.
    rgba.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width), CV_8UC4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgba.ptr<unsigned char>(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool isPng(const std::vector<unsigned char>& bytes) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() > 8 && std::equal(signature, signature + 8, bytes.begin());
}

bool isJpeg(const std::vector<unsigned char>& bytes) {
    return bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The number 42 is stored in the byte order that the two letters announce.
bool isTiff(const std::vector<unsigned char>& bytes) {
    return bytes.size() > 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

// Every byte of `in`, at most `limit` of them; nothing when there are more.
std::optional<std::vector<unsigned char>> readAll(std::istream& in, std::uintmax_t limit) {
    std::vector<unsigned char> bytes;
    char chunk[65536];
    // The last, short read fails but still delivers bytes, which gcount shows: 70000 bytes arrive
    // as 65536 and 4464, and the next empty read ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        // Compared after every chunk, so an endless stream is given up at most one chunk past the
        // limit.
        if (bytes.size() > limit) return std::nullopt;
    }
    return bytes;
}

// Completes "the file is" and "standard input is"; the shift by 20 turns bytes into MB.
const std::string kTooLarge =
    "larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MB, more than any picture this tool reads";

// The file's bytes, or why not in `refusal`.
std::optional<std::vector<unsigned char>> readImageFile(const std::string& path, Decoded& refusal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        refusal.error = "cannot open the file";
        return std::nullopt;
    }
    auto bytes = readAll(file, kMaxPictureFileBytes);
    if (!bytes) refusal.error = "the file is " + kTooLarge;
    return bytes;
}

Decoded decodeImageFile(const std::string& path, int longSide) {
    Decoded refusal;
    const auto bytes = readImageFile(path, refusal);
    return bytes ? DecodeImageBytes(*bytes, longSide) : refusal;
}

// `reduction` 0: the one JpegReduction picks for `longSide`.
Decoded decodeJpeg(const std::vector<unsigned char>& bytes, int longSide, int reduction) {
    // The objects with destructors live here, outside the function that longjmp may leave, so they
    // are released on failure too.
    Decoded out;
    JpegErrors errors{};
    errors.warnings = &out.warnings;
    cv::Mat rgba;
    int orientation = 1;
    out.reduction = reduction;
    if (!decodeJpegRgba(bytes, longSide, rgba, orientation, out.reduction, errors)) {
        out.error = errors.sizeRefusal ? *errors.sizeRefusal : "cannot decode the JPEG: " + errors.fatalText;
        // A failed decode may have left 0 or a chosen reduction here; 1 stands for no reduction.
        out.reduction = 1;
        return out;
    }
    out.rgba = TurnUpright(std::move(rgba), orientation);
    return out;
}

Decoded decodeStandardInput(int longSide) {
    const auto bytes = readAll(std::cin, kMaxPictureFileBytes);
    if (!bytes) return {{}, "standard input is " + kTooLarge, {}};
    // Caught here because DecodeImageBytes would speak of an empty file.
    if (bytes->empty()) return {{}, "nothing on standard input", {}};
    return DecodeImageBytes(*bytes, longSide);
}

}  // namespace

Decoded DecodeImageBytes(const std::vector<unsigned char>& bytes, int longSide) {
    if (bytes.empty()) return {{}, "empty file", {}};
    if (isJpeg(bytes)) return DecodeJpeg(bytes, longSide);
    if (isPng(bytes)) return DecodePng(bytes);
    if (isTiff(bytes)) return DecodeTiffBytes(bytes);
    // OpenCV decodes the rest, but only formats whose header size was checked here.
    const std::optional<PictureSize> size = HeaderSizeOfOtherFormats(bytes);
    if (!size) return {{}, "not an image this tool can decode", {}};
    if (auto why = PictureSizeRefusal(*size)) return {{}, *why, {}};
    TakePixels(size->width * size->height);
    cv::Mat decoded;
    try {
        decoded = cv::imdecode(bytes, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
    }
    // A throw leaves `decoded` empty, so both ways of failing arrive here.
    if (decoded.empty()) return {{}, "cannot decode the picture", {}};
    return {ToRgba(decoded), {}, {}};
}

// Halves the picture, down to an eighth at most, while its longer side stays at least longSide.
// For 4000 x 3000 and longSide 1000 the halves are 2000 and 1000, so the result is 4; 500 would be
// too small. A longSide of 0 or less keeps the full size.
int JpegReduction(int width, int height, int longSide) {
    if (longSide <= 0) return 1;
    const int side = std::max(width, height);
    int reduction = 1;
    while (reduction < 8 && side / (2 * reduction) >= longSide) reduction *= 2;
    return reduction;
}

Decoded DecodeJpeg(const std::vector<unsigned char>& bytes, int longSide) {
    return decodeJpeg(bytes, longSide, 0);
}

// With longSide 0, a reduction of 0 would end up as 1, the full size.
Decoded DecodeJpegReduced(const std::vector<unsigned char>& bytes, int reduction) {
    return decodeJpeg(bytes, 0, reduction);
}

Decoded DecodePng(const std::vector<unsigned char>& bytes) {
    Decoded out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, which lets the size be refused before memory for the pixels is taken.
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        out.error = std::string("cannot decode the PNG: ") + image.message;
        return out;
    }
    if (auto why = PictureSizeRefusal({double(image.width), double(image.height)})) {
        // The read stops before png_image_finish_read, so libpng's state has to be released by
        // hand.
        png_image_free(&image);
        out.error = *why;
        return out;
    }
    TakePixels(double(image.width) * image.height);
    image.format = PNG_FORMAT_RGBA;  // 16-bit, grey and palette pictures all become 8-bit RGBA
    cv::Mat rgba(static_cast<int>(image.height), static_cast<int>(image.width), CV_8UC4);
    // libpng counts the row stride in components and OpenCV in bytes; with 8-bit channels the two
    // are the same number.
    if (png_image_finish_read(&image, nullptr, rgba.data, static_cast<png_int_32>(rgba.step), nullptr) == 0) {
        out.error = std::string("cannot decode the PNG: ") + image.message;
        png_image_free(&image);
        return out;
    }
    // A warning does not fail the read: the picture is kept and the text passed on.
    if ((image.warning_or_error & PNG_IMAGE_WARNING) != 0) out.warnings.push_back(image.message);
    out.rgba = std::move(rgba);
    return out;
}

// Assumes OpenCV's channel order, blue first. Sources without alpha come out opaque.
cv::Mat ToRgba(const cv::Mat& decoded) {
    cv::Mat rgba;
    switch (decoded.channels()) {
        case 1: cv::cvtColor(decoded, rgba, cv::COLOR_GRAY2RGBA); break;
        case 4: cv::cvtColor(decoded, rgba, cv::COLOR_BGRA2RGBA); break;
        default: cv::cvtColor(decoded, rgba, cv::COLOR_BGR2RGBA); break;
    }
    return rgba;
}

// longSide reaches only files and standard input; PDF and TIFF pages are made without it.
Decoded DecodeStill(const Input& input, int longSide) {
    switch (input.kind) {
        case Input::Kind::PdfPage: return RenderPdfPage(input.path, input.page);
        case Input::Kind::TiffPage: return ReadTiffPage(input.path, input.page);
        case Input::Kind::Unreadable: return {{}, input.error, {}};
        case Input::Kind::StandardInput: return decodeStandardInput(longSide);
        default: return decodeImageFile(input.path, longSide);
    }
}

// Only a JPEG image file follows `reduction`; other inputs take the ordinary path, so callers
// cannot count on a smaller picture.
Decoded DecodeStillReduced(const Input& input, int reduction) {
    if (input.kind != Input::Kind::Image) return DecodeStill(input);
    Decoded refusal;
    const auto bytes = readImageFile(input.path, refusal);
    if (!bytes) return refusal;
    return isJpeg(*bytes) ? DecodeJpegReduced(*bytes, reduction) : DecodeImageBytes(*bytes);
}

}  // namespace zenvor::cli
