/*
 * Compares EvidenceMap pixel by pixel with the same map built from plain OpenCV calls over a whole
 * sheet. Sheets() supplies corrected photos plus noise and plain white, LibraryMap builds the
 * reference, and FirstDifference walks a range of rows. The order of reads matters in the main
 * test: the band between top() and bottom() has to be compared first, because reading a row
 * outside it makes the map work out the whole sheet.
 */
#include "scan/reader/evidence_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "level_photo.h"
#include "scan/reader/marks.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::scan {
namespace {

// The map as the library's calls make it over the whole sheet.
cv::Mat LibraryMap(const cv::Mat& corrected, double spread) {
    cv::Mat green, paper, dark;
    cv::extractChannel(corrected, green, 1);
    // Darkness is the mean of the 31 x 31 surroundings minus the pixel, in green. Byte subtraction
    // stops at 0, so a pixel brighter than its surroundings counts as no evidence.
    cv::blur(green, paper, cv::Size(31, 31));
    cv::subtract(paper, green, dark);
    // The cap of 20 keeps the scaled value within a byte: 20 x 12 = 240.
    cv::min(dark, 20, dark);
    dark *= 12;
    // Setting the lowest bit makes the side odd, so the box is centred on its pixel: spread 10
    // gives 20 | 1 = 21. Outside the sheet the blur takes zeros, so the map fades towards the
    // edges.
    const int side = std::max(3, static_cast<int>(2 * spread) | 1);
    for (int pass = 0; pass < 3; ++pass)
        cv::blur(dark, dark, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_CONSTANT);
    return dark;
}

// The first pixel of rows [top, bottom) where the map differs from the library's, or "".
std::string FirstDifference(EvidenceMap& map, const cv::Mat& library, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < library.cols; ++x)
            if (map.At(x, y) != library.at<uchar>(y, x))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(map.At(x, y)) +
                       " against " + std::to_string(library.at<uchar>(y, x));
    return "";
}

struct Sheet {
    std::string name;
    cv::Mat corrected;
};

std::vector<Sheet> Sheets() {
    std::vector<Sheet> sheets;
    for (const char* level : {"clean", "bow", "glare", "rough"})
        for (int layout = 0; layout < 3; ++layout) {
            const auto shot = testing::LevelPhoto(level, layout, 7 + layout);
            const SheetReading r = ReadSheet(shot.rgba, ReadOptions{});
            // After these three failures the photo is left out; after another refusal the
            // reading's corners are still used for the warp.
            if (r.error.kind == ReadFailure::NoMarks || r.error.kind == ReadFailure::MarkCount ||
                r.error.kind == ReadFailure::NotUpright)
                continue;
            sheets.push_back({std::string(level) + " layout " + std::to_string(layout),
                              TransformRawMatrix(shot.rgba, r.corners)});
        }
    cv::Mat noise(kSheetHeight, kSheetWidth, CV_8UC4);
    // A fixed seed gives the same noise in every run; the upper bound 256 is exclusive.
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 256);
    sheets.push_back({"noise", noise});
    sheets.push_back({"white", cv::Mat(kSheetHeight, kSheetWidth, CV_8UC4, cv::Scalar::all(255))});
    return sheets;
}

TEST(EvidenceMap, EqualsTheLibrarysMapOnTheGridRowsAndThenEverywhere) {
    const std::vector<Sheet> sheets = Sheets();
    // Twelve photos and two made pictures give at most 14 sheets, so up to four photos may be
    // skipped.
    ASSERT_GE(sheets.size(), 10u);
    for (const Sheet& sheet : sheets)
        for (const Layout& layout : kLayouts) {
            const double spread = 0.3 * std::min(layout.optionPitch, layout.rowPitch);
            const cv::Mat library = LibraryMap(sheet.corrected, spread);
            EvidenceMap map(sheet.corrected, spread);
            const int top = map.top(), bottom = map.bottom();
            ASSERT_LT(0, top) << "the grid's rows alone are worked out at first";
            ASSERT_LT(bottom, kSheetHeight);
            EXPECT_EQ(FirstDifference(map, library, top, bottom), "") << sheet.name << ", spread " << spread;
            EXPECT_EQ(map.top(), top) << "reading the rows worked out works out no more";
            // A row outside has the rest worked out, as the library's map has it.
            EXPECT_EQ(map.At(5, 0), library.at<uchar>(0, 5)) << sheet.name;
            EXPECT_EQ(map.top(), 0);
            EXPECT_EQ(map.bottom(), kSheetHeight);
            EXPECT_EQ(FirstDifference(map, library, 0, kSheetHeight), "") << sheet.name << ", spread " << spread;
        }
}

TEST(EvidenceMap, ReadsNothingOffTheSheet) {
    cv::Mat sheet(kSheetHeight, kSheetWidth, CV_8UC4, cv::Scalar::all(220));
    cv::circle(sheet, {320, 250}, 12, cv::Scalar(40, 40, 40, 255), cv::FILLED);
    EvidenceMap map(sheet, 10);
    EXPECT_GT(map.At(320, 250), 0);
    for (const cv::Point off : {cv::Point(-1, 250), cv::Point(kSheetWidth, 250), cv::Point(320, -1),
                                cv::Point(320, kSheetHeight)})
        EXPECT_EQ(map.At(off.x, off.y), 0) << off;
    EXPECT_GT(map.top(), 0) << "a pixel off the sheet works nothing more out";
}

}  // namespace
}  // namespace zenvor::scan
