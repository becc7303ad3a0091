#pragma once
// Small files that attack a picture decoder: valid pictures too small to hold a form,
// headers that declare pictures far too large for the bytes behind them, a TIFF whose
// directory chain loops, a PDF page the size of a field. Each is a few hundred bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace zenvor::cli::hostile {

using Bytes = std::vector<unsigned char>;

Bytes Png(int width, int height);                    // a real picture, grey
Bytes Jpeg(int width, int height);                   // a real picture, grey
Bytes Tiff(int width, int height, int pages);        // a real multi-page TIFF
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height);
Bytes JpegDeclaring(std::uint16_t width, std::uint16_t height);
Bytes BmpDeclaring(std::int32_t width, std::int32_t height);
Bytes PgmDeclaring(std::uint32_t width, std::uint32_t height);
Bytes TiffDeclaring(std::uint16_t width, std::uint16_t height);
// Two 40 x 40 pages; the second page's "next directory" points back at the first.
Bytes LoopingTiff();
// One page of this many points (1/72 inch) on each side.
Bytes PdfWithPage(double widthPoints, double heightPoints);

// Videos. A Y4M header declaring frames of this size, and `frameBytes` of grey after
// one FRAME marker (a real frame when it is width x height x 1.5).
Bytes Y4mDeclaring(const std::string& sizeFields, std::size_t frameBytes);
// An MJPG AVI (`video`, as written by OpenCV) whose every JPEG frame declares this size.
Bytes WithJpegFramesDeclaring(Bytes video, std::uint16_t width, std::uint16_t height);
// `video` with every `from` code (a four-letter codec name) replaced by `to`.
Bytes WithFourcc(Bytes video, const std::string& from, const std::string& to);
// `bytes` with `count` bytes from `from` on overwritten by a fixed pseudo-random pattern.
Bytes Damaged(Bytes bytes, std::size_t from, std::size_t count);

void Write(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace zenvor::cli::hostile
