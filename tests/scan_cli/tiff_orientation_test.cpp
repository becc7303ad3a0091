// A TIFF page is turned upright as its Orientation tag says, all eight of them: the
// stored rows and columns of a 3 x 2 picture, each pixel its own grey, land where the
// tag puts them, whether the page comes from a file or from standard input.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include "pages.h"
#include "decode.h"
#include "scan_cli/hostile_files.h"

namespace zenvor::cli {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<int>>;

// Stored as two rows of three: 1 2 3 / 4 5 6, each number n as the grey 40 n.
const Rows kStored = {{1, 2, 3}, {4, 5, 6}};

void WriteTiff(const std::string& path, int orientation) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    for (std::uint32_t r = 0; r < 2; ++r) {
        unsigned char row[3];
        for (int c = 0; c < 3; ++c) row[c] = static_cast<unsigned char>(40 * kStored[r][c]);
        TIFFWriteScanline(tif, row, r, 0);
    }
    TIFFClose(tif);
}

// The picture as numbers again (its red channel over 40), row by row.
Rows Numbers(const Decoded& d) {
    Rows out;
    for (int r = 0; r < d.rgba.rows; ++r) {
        out.emplace_back();
        for (int c = 0; c < d.rgba.cols; ++c) out.back().push_back((d.rgba.at<cv::Vec4b>(r, c)[0] + 20) / 40);
    }
    return out;
}

TEST(TiffOrientation, EachOfTheEightTurnsTheStoredPictureUpright) {
    const struct {
        int orientation;
        const char* what;
        Rows upright;
    } cases[] = {
        {1, "upright", {{1, 2, 3}, {4, 5, 6}}},
        {2, "mirrored left to right", {{3, 2, 1}, {6, 5, 4}}},
        {3, "half turn", {{6, 5, 4}, {3, 2, 1}}},
        {4, "mirrored top to bottom", {{4, 5, 6}, {1, 2, 3}}},
        {5, "transposed: rows are the left-hand columns", {{1, 4}, {2, 5}, {3, 6}}},
        {6, "a quarter turn clockwise", {{4, 1}, {5, 2}, {6, 3}}},
        {7, "transverse", {{6, 3}, {5, 2}, {4, 1}}},
        {8, "a quarter turn anticlockwise", {{3, 6}, {2, 5}, {1, 4}}},
    };
    const fs::path dir = fs::temp_directory_path() / ("zenvor-tiff-orientation-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& c : cases) {
        const std::string path = (dir / ("o" + std::to_string(c.orientation) + ".tif")).string();
        WriteTiff(path, c.orientation);
        const Decoded fromFile = ReadTiffPage(path, 1);
        ASSERT_EQ(fromFile.error, "") << "orientation " << c.orientation;
        EXPECT_EQ(Numbers(fromFile), c.upright) << "orientation " << c.orientation << " (" << c.what << ")";
        const Decoded fromBytes = DecodeImageBytes(hostile::ReadFile(path));
        ASSERT_EQ(fromBytes.error, "") << "orientation " << c.orientation;
        EXPECT_EQ(Numbers(fromBytes), c.upright) << "orientation " << c.orientation << " from standard input";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zenvor::cli
