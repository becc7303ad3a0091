#pragma once
// Pages of multi-page documents: PDFs, rendered with poppler (pages.cpp), and
// multi-page TIFFs, read with libtiff (tiff_pages.cpp). A page is checked for its size
// before it is rendered or decoded (picture_size.h).
#include <string>
#include <vector>

#include "decode.h"

namespace zenvor::cli {

struct PageCount {
    int pages = 0;
    std::string error;  // why the file's pages cannot be counted; empty when they can
};

PageCount CountPdfPages(const std::string& path);
PageCount CountTiffPages(const std::string& path);

// PDF pages are rendered so that the page's longer side is about this many pixels:
// a form's marks then span 40 px and more on A4 and A5 alike, and a page costs little.
inline constexpr double kPdfLongSidePixels = 1800;

// Page `page` (1-based) rendered at the resolution above, between 100 and 300 dpi.
Decoded RenderPdfPage(const std::string& path, int page);
// Frame `page` (1-based) of a TIFF.
Decoded ReadTiffPage(const std::string& path, int page);
// The first frame of a TIFF in memory.
Decoded DecodeTiffBytes(const std::vector<unsigned char>& bytes);

// A TIFF is read for at most this many pages; a directory chain that comes back to a
// page already counted ends there.
inline constexpr int kMaxTiffPages = 100000;

// The resolution RenderPdfPage uses for a page of this size in points (1/72 inch).
double PdfRenderDpi(double widthPoints, double heightPoints);

}  // namespace zenvor::cli
