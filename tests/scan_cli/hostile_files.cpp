/*
 * Builds small picture, PDF and video files as byte vectors for the decoder tests. Some are
 * written field by field from nothing; others start as a real file encoded by OpenCV, or a video
 * passed in, and have bytes overwritten in place, so the rest of the structure stays as the
 * encoder left it. The byte-order helpers carry both ways of working: the Put functions append,
 * while the Set function changes bytes that must already exist. TIFFs pass through a temporary
 * file, because OpenCV writes multi-page files to a path. Builders that cannot encode, or cannot
 * find the header they patch, throw.
 */
#include "scan_cli/hostile_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <unistd.h>

namespace zenvor::cli::hostile {
namespace {

// cv::Mat takes rows before columns, hence height first.
cv::Mat Grey(int width, int height) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(128)); }

Bytes Encoded(const std::string& ext, const cv::Mat& picture) {
    Bytes out;
    if (!cv::imencode(ext, picture, out)) throw std::runtime_error("cannot encode " + ext);
    return out;
}

// Appends the top byte first; the cast keeps the low 8 bits of each shift. 60000 is 0xEA60 and
// gives 00 00 EA 60.
void PutBigEndian(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}

// Appends the lowest `bytes` bytes of v and drops the rest; 70 in four bytes gives 46 00 00 00.
void PutLittleEndian(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The CRC-32 that PNG requires after each chunk, computed bit by bit without a table.
std::uint32_t Crc32(const unsigned char* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, but the checksum covers type and data, so the two are joined
// before Crc32 runs.
void PngChunk(Bytes& out, const std::string& type, const Bytes& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// Goes from the highest byte down, so the first byte ends up lowest: 08 00 reads as 8. An offset
// past the end throws through at().
std::uint32_t ReadLittleEndian(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

void SetLittleEndian(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(v >> (8 * i));
}

// The offset of the "next directory" field of the IFD at `ifd` (little-endian TIFF).
std::size_t NextField(const Bytes& tiff, std::size_t ifd) {
    // A directory is a 2-byte entry count, 12 bytes per entry, then the 4-byte offset of the next
    // one. At offset 8 with 10 entries, that field lies at 8 + 2 + 120 = 130.
    return ifd + 2 + 12 * ReadLittleEndian(tiff, ifd, 2);
}

}  // namespace

Bytes Png(int width, int height) { return Encoded(".png", Grey(width, height)); }
Bytes Jpeg(int width, int height) { return Encoded(".jpg", Grey(width, height)); }

Bytes Tiff(int width, int height, int pages) {
    // The process id keeps test processes running at the same time from sharing the file.
    const std::string path = "/tmp/zenvor-hostile-" + std::to_string(::getpid()) + ".tif";
    // All pages share one pixel buffer, since copying a cv::Mat copies only its header; 300 pages
    // cost no more pixels than one.
    std::vector<cv::Mat> frames(static_cast<std::size_t>(pages), Grey(width, height));
    if (!cv::imwritemulti(path, frames)) throw std::runtime_error("cannot write a TIFF");
    Bytes bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

// Lengths and checksums are right for every chunk, so the size is what stands out: 60000 x 60000
// in RGB promises 10.8 GB from five bytes of IDAT.
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});
    PngChunk(out, "IEND", {});
    return out;
}

Bytes JpegDeclaring(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = Jpeg(64, 64);
    // Starts after the two-byte start marker; the bound keeps i + 8, the last byte written, inside
    // the vector. Height precedes width, so 65000 (0xFDE8) is stored as FD E8 at i + 5 and again
    // at i + 7.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: length, precision, H, W
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8), jpeg[i + 6] = height & 0xFF;
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8), jpeg[i + 8] = width & 0xFF;
            return jpeg;
        }
    throw std::runtime_error("no frame header in the JPEG");
}

// The offsets add up: 14 bytes of file header and 40 of picture header make 54, and 16 bytes of
// pixels make 70. A negative height, which means rows stored top-down, keeps its two's complement
// bits through the cast.
Bytes BmpDeclaring(std::int32_t width, std::int32_t height) {
    Bytes out = {'B', 'M'};
    PutLittleEndian(out, 70, 4);  // file size
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);  // pixel data offset
    PutLittleEndian(out, 40, 4);  // header size
    PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(out, 1, 2);   // planes
    PutLittleEndian(out, 24, 2);  // bits per pixel
    // These 24 zero bytes fill the picture header up to its declared 40.
    for (int i = 0; i < 6; ++i) PutLittleEndian(out, 0, 4);
    out.resize(out.size() + 16, 0x80);
    return out;
}

Bytes PgmDeclaring(std::uint32_t width, std::uint32_t height) {
    const std::string head = "P5\n# a comment\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes out(head.begin(), head.end());
    out.resize(out.size() + 64, 0x80);
    return out;
}

Bytes TiffDeclaring(std::uint16_t width, std::uint16_t height) {
    Bytes tiff = Tiff(40, 40, 1);
    const std::size_t ifd = ReadLittleEndian(tiff, 4, 4);
    for (std::uint32_t e = 0; e < ReadLittleEndian(tiff, ifd, 2); ++e) {
        const std::size_t entry = ifd + 2 + 12 * e;
        const std::uint32_t tag = ReadLittleEndian(tiff, entry, 2), type = ReadLittleEndian(tiff, entry + 2, 2);
        if (tag != 256 && tag != 257) continue;  // ImageWidth, ImageLength
        // The value sits 8 bytes into an entry, after tag, type and count. Type 3 is a 16-bit
        // number and takes two bytes; otherwise four are written.
        SetLittleEndian(tiff, entry + 8, tag == 256 ? width : height, type == 3 ? 2 : 4);
    }
    return tiff;
}

// The last directory normally has 0 as its next offset. Here it holds the first directory's
// offset, so a reader that follows the chain without remembering where it has been goes first,
// second, first and so on.
Bytes LoopingTiff() {
    Bytes tiff = Tiff(40, 40, 2);
    if (tiff[0] != 'I') throw std::runtime_error("the TIFF writer wrote big-endian");
    const std::size_t first = ReadLittleEndian(tiff, 4, 4);
    const std::size_t second = ReadLittleEndian(tiff, NextField(tiff, first), 4);
    SetLittleEndian(tiff, NextField(tiff, second), static_cast<std::uint32_t>(first), 4);
    return tiff;
}

Bytes PdfWithPage(double widthPoints, double heightPoints) {
    char box[96];
    std::snprintf(box, sizeof box, "[0 0 %.0f %.0f]", widthPoints, heightPoints);
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs each object's byte offset, so it is taken just before
        // the object is appended.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[24];
        // A cross-reference entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space,
        // n, a space and the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return Bytes(pdf.begin(), pdf.end());
}

// sizeFields goes into the header unchecked, so a caller can leave out the size or give one no
// integer type holds.
Bytes Y4mDeclaring(const std::string& sizeFields, std::size_t frameBytes) {
    const std::string header = "YUV4MPEG2 " + sizeFields + " F30:1 Ip A1:1 C420jpeg\nFRAME\n";
    Bytes out(header.begin(), header.end());
    out.resize(out.size() + frameBytes, 128);
    return out;
}

// Only the JPEG frame headers change; the size in the AVI's own header stays, so the two disagree.
Bytes WithJpegFramesDeclaring(Bytes video, std::uint16_t width, std::uint16_t height) {
    int frames = 0;
    for (std::size_t at = 0; at + 9 < video.size(); ++at) {
        if (video[at] != 0xFF || video[at + 1] != 0xC0) continue;  // SOF0: length, precision, height, width
        video[at + 5] = static_cast<unsigned char>(height >> 8), video[at + 6] = static_cast<unsigned char>(height);
        video[at + 7] = static_cast<unsigned char>(width >> 8), video[at + 8] = static_cast<unsigned char>(width);
        ++frames;
    }
    if (frames == 0) throw std::runtime_error("no JPEG frame in the video");
    return video;
}

Bytes WithFourcc(Bytes video, const std::string& from, const std::string& to) {
    // The search resumes after each replacement, so the text just written is not matched again.
    // Both codes must have the same length, as the copy overwrites in place.
    for (auto at = video.begin(); (at = std::search(at, video.end(), from.begin(), from.end())) != video.end();)
        at = std::copy(to.begin(), to.end(), at);
    return video;
}

Bytes Damaged(Bytes bytes, std::size_t from, std::size_t count) {
    std::uint32_t state = 2463534242u;
    // The range is clamped to the end, so count may run past it. The fixed starting state makes
    // every run produce the same damage.
    for (std::size_t i = from; i < std::min(bytes.size(), from + count); ++i) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        bytes[i] = static_cast<unsigned char>(state);
    }
    return bytes;
}

void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one check covers both opening
    // and writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zenvor::cli::hostile
