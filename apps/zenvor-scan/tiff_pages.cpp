// TIFF pages through libtiff: the directory chain is walked with every offset
// remembered, so a chain that loops ends at its first repeat; each page's size is
// read from its directory and checked before its pixels are decoded; libtiff's
// complaints go to the page's warnings, never to the terminal.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include <tiffio.h>

#include "orientation.h"
#include "pages.h"
#include "picture_budget.h"
#include "picture_size.h"

namespace zenvor::cli {
namespace {

// libtiff's own allocations for one page (strip and tile buffers) stay below this.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{1} << 30;

struct Complaints {
    std::vector<std::string> errors;
    std::vector<std::string>* warnings = nullptr;
};

std::string formatted(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    return (module != nullptr && *module != '\0') ? std::string(module) + ": " + text : text;
}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    static_cast<Complaints*>(user)->errors.push_back(formatted(module, format, args));
    return 1;  // handled: nothing reaches standard error
}

int onWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* complaints = static_cast<Complaints*>(user);
    if (complaints->warnings != nullptr)
        complaints->warnings->push_back(formatted(module, format, args));
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// A memory buffer as libtiff's client I/O.
struct MemoryFile {
    const std::vector<unsigned char>* bytes;
    toff_t at = 0;
};

tmsize_t memRead(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<MemoryFile*>(h);
    const toff_t left = m->at < m->bytes->size() ? m->bytes->size() - m->at : 0;
    const tmsize_t n = static_cast<tmsize_t>(std::min<toff_t>(left, static_cast<toff_t>(size)));
    if (n > 0) std::memcpy(buf, m->bytes->data() + m->at, static_cast<std::size_t>(n));
    m->at += static_cast<toff_t>(n);
    return n;
}
tmsize_t memWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes->size() : 0;
    m->at = base + off;
    return m->at;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes->size(); }
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}

struct OpenOptions {
    OpenOptions(Complaints& complaints) : options(TIFFOpenOptionsAlloc()) {
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &complaints);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &complaints);
    }
    ~OpenOptions() { TIFFOpenOptionsFree(options); }
    OpenOptions(const OpenOptions&) = delete;
    OpenOptions& operator=(const OpenOptions&) = delete;
    TIFFOpenOptions* options;
};

TiffHandle openFile(const std::string& path, Complaints& complaints) {
    OpenOptions options(complaints);
    return TiffHandle(TIFFOpenExt(path.c_str(), "rm", options.options));
}

TiffHandle openMemory(MemoryFile& file, Complaints& complaints) {
    OpenOptions options(complaints);
    return TiffHandle(TIFFClientOpenExt("standard input", "rm", &file, memRead, memWrite, memSeek,
                                        memClose, memSize, memMap, memUnmap, options.options));
}

std::string firstOr(const std::vector<std::string>& texts, const std::string& otherwise) {
    return texts.empty() ? otherwise : otherwise + ": " + texts.front();
}

// The page's Orientation tag, 1 (upright) when it has none or one out of range.
int orientationOf(TIFF* tif) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT ? orientation
                                                                                   : ORIENTATION_TOPLEFT;
}

// The orientation to ask libtiff's raster for. It turns 1 to 4 upright itself, but
// takes 5 to 8 (rows and columns swapped) for 1 to 4 and only mirrors them; asked for
// that same mirror, it hands the rows over as stored, and they are turned here.
std::uint16_t rasterOrientation(int orientation) {
    return static_cast<std::uint16_t>(orientation >= ORIENTATION_LEFTTOP ? orientation - 4
                                                                         : ORIENTATION_TOPLEFT);
}

// The current directory's picture, its size checked first, turned as its
// Orientation tag says.
Decoded decodeCurrent(TIFF* tif, Complaints& complaints, int page) {
    Decoded out;
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (auto why = PictureSizeRefusal({double(w), double(h)})) {
        out.error = *why;
        return out;
    }
    TakePixels(double(w) * h);
    cv::Mat rgba(static_cast<int>(h), static_cast<int>(w), CV_8UC4);
    // The raster's 32-bit words hold R, G, B, A from the lowest byte up, which is RGBA
    // in memory on the little-endian machines this runs on.
    const int orientation = orientationOf(tif);
    if (!TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<std::uint32_t*>(rgba.data),
                                   rasterOrientation(orientation), 0)) {
        out.error = firstOr(complaints.errors, "cannot decode page " + std::to_string(page));
        return out;
    }
    out.rgba = orientation >= ORIENTATION_LEFTTOP ? TurnUpright(std::move(rgba), orientation)
                                                  : std::move(rgba);
    return out;
}

// The file each reading thread has open, as for PDFs: the pages of one TIFF come to a
// thread in rising order, and libtiff walks the chain onward from where it is.
struct OpenTiff {
    std::string path;
    std::unique_ptr<Complaints> complaints;
    TiffHandle tif;
};
thread_local OpenTiff openOnThisThread;

TIFF* tiffOnThisThread(const std::string& path, std::vector<std::string>& warnings) {
    if (!openOnThisThread.tif || openOnThisThread.path != path) {
        openOnThisThread.tif.reset();
        openOnThisThread.complaints = std::make_unique<Complaints>();
        openOnThisThread.tif = openFile(path, *openOnThisThread.complaints);
        openOnThisThread.path = openOnThisThread.tif ? path : std::string();
    }
    if (openOnThisThread.complaints) {
        openOnThisThread.complaints->errors.clear();
        openOnThisThread.complaints->warnings = &warnings;
    }
    return openOnThisThread.tif.get();
}

}  // namespace

PageCount CountTiffPages(const std::string& path) {
    PageCount count;
    Complaints complaints;
    TiffHandle tif = openFile(path, complaints);
    if (!tif) {
        count.error = firstOr(complaints.errors, "not a readable TIFF");
        return count;
    }
    std::set<toff_t> seen;
    do {
        if (!seen.insert(TIFFCurrentDirOffset(tif.get())).second) break;  // the chain loops
        ++count.pages;
    } while (count.pages < kMaxTiffPages && TIFFReadDirectory(tif.get()));
    return count;
}

Decoded ReadTiffPage(const std::string& path, int page) {
    std::vector<std::string> warnings;
    TIFF* tif = tiffOnThisThread(path, warnings);
    if (tif == nullptr) return {{}, "not a readable TIFF", std::move(warnings)};
    Complaints& complaints = *openOnThisThread.complaints;
    Decoded out;
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(page - 1))) {
        out = decodeCurrent(tif, complaints, page);
    } else {
        out.error = firstOr(complaints.errors, "no page " + std::to_string(page));
        openOnThisThread.tif.reset();  // libtiff may be left anywhere in the chain
    }
    complaints.warnings = nullptr;
    out.warnings = std::move(warnings);
    return out;
}

Decoded DecodeTiffBytes(const std::vector<unsigned char>& bytes) {
    Complaints complaints;
    MemoryFile file{&bytes};
    TiffHandle tif = openMemory(file, complaints);
    if (!tif) return {{}, firstOr(complaints.errors, "not a readable TIFF"), {}};
    std::vector<std::string> warnings;
    complaints.warnings = &warnings;
    Decoded out = decodeCurrent(tif.get(), complaints, 1);
    out.warnings = std::move(warnings);
    return out;
}

}  // namespace zenvor::cli
