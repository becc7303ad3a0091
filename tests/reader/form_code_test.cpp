/*
 * Pins how ReadFormCode turns five painted cells into a string of ones and zeros, which pixels and
 * colours it counts, and what it draws. The tests paint a blank grey sheet and pass it as the
 * marked picture, mostly with a second blank sheet to draw on. The last test checks that the
 * readers throw on pictures of the wrong size or type and on points too near the edge.
 */
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

using testing::BlankSheet;
using testing::PaintAt;
using testing::PaintPixels;
using testing::PixelAt;

TEST(ReadFormCode, ReadsTheFiveCellsInOrder) {
    struct Case {
        std::string name;
        std::vector<int> filled;  // cells 1..5
        std::string code;
    };
    const std::vector<Case> cases = {
        {"none", {}, "00000"},
        {"cells 4 and 5: 40 questions", {4, 5}, "00011"},
        {"cell 4: 30 questions", {4}, "00010"},
        {"cell 1", {1}, "10000"},
        {"all", {1, 2, 3, 4, 5}, "11111"},
    };
    for (const Case& c : cases) {
        cv::Mat marked = BlankSheet();
        // The cases count cells from 1 and the table from 0, so {4, 5} paints entries 3 and 4 and
        // must read "00011".
        for (int cell : c.filled) PaintAt(marked, kCodeCells[cell - 1][0], kCodeCells[cell - 1][1]);
        cv::Mat rgba = BlankSheet();
        EXPECT_EQ(ReadFormCode(marked, rgba), c.code) << c.name;
    }
}

TEST(ReadFormCode, OneSampleOfNineIsEnoughAndOnlyBlueCounts) {
    // Colours are in RGBA order, so the third value decides: (0, 0, 255) fills the cell, while 254
    // in blue does not, however high red and green are.
    const int x = kCodeCells[1][0], y = kCodeCells[1][1];  // cell 2
    struct Case {
        std::string name;
        cv::Point pixel;
        cv::Scalar colour;
        char cell2;
    };
    const std::vector<Case> cases = {
        {"outermost sample, left", {x - 2, y}, {0, 255, 255, 255}, '1'},
        {"outermost sample, top (row 1)", {x, y - 2}, {0, 255, 255, 255}, '1'},
        {"pure blue camera pixel", {x + 2, y}, {0, 0, 255, 255}, '1'},
        {"G and R saturated, B 254", {x, y}, {255, 255, 254, 255}, '0'},
        {"a diagonal neighbour is not sampled", {x + 1, y + 1}, {0, 255, 255, 255}, '0'},
        {"three away is not sampled", {x + 3, y}, {0, 255, 255, 255}, '0'},
    };
    for (const Case& c : cases) {
        // A fresh sheet for each case leaves the single painted pixel as the only one that can
        // decide cell 2, which is character 1 of the code.
        cv::Mat marked = BlankSheet();
        PaintPixels(marked, {c.pixel}, c.colour);
        cv::Mat rgba = BlankSheet();
        EXPECT_EQ(ReadFormCode(marked, rgba)[1], c.cell2) << c.name;
    }
}

TEST(ReadFormCode, DrawsBlueOnFilledAndGreenOnEmptyCells) {
    cv::Mat marked = BlankSheet();
    PaintAt(marked, kCodeCells[3][0], kCodeCells[3][1]);
    cv::Mat rgba = BlankSheet();
    // A clone is needed because assigning a cv::Mat shares its pixels, and the later comparison
    // would then be of the sheet with itself.
    const cv::Mat markedBefore = marked.clone();
    ASSERT_EQ(ReadFormCode(marked, rgba), "00010");
    EXPECT_EQ(cv::norm(marked, markedBefore, cv::NORM_INF), 0) << "the marked sheet is only read";
    EXPECT_EQ(PixelAt(rgba, kCodeCells[3][0], 3), cv::Vec4b(0, 0, 255, 255));
    EXPECT_EQ(PixelAt(rgba, kCodeCells[0][0], 3), cv::Vec4b(0, 255, 0, 255));
    // Thickness 6 covers the red dot of thickness 5 completely (row 3 - 3 is the top row).
    for (int dy = -3; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            EXPECT_NE(PixelAt(rgba, kCodeCells[0][0] + dx, 3 + dy), cv::Vec4b(255, 0, 0, 255));
}

TEST(ReadFormCode, DotsNeverFeedBackIntoTheReadingOfTheSamePicture) {
    // The red dot goes on before the cell is sampled and would wipe its paint,
    // were the same picture passed as both and read without a private copy.
    cv::Mat sheet = BlankSheet();
    PaintAt(sheet, kCodeCells[0][0], kCodeCells[0][1]);
    EXPECT_EQ(ReadFormCode(sheet, sheet), "10000");
}

TEST(Readers, RejectPicturesThatAreNotSheets) {
    cv::Mat small(100, 100, CV_8UC4, cv::Scalar::all(0));
    cv::Mat rgba = BlankSheet();
    cv::Mat threeChannels(kSheetHeight, kSheetWidth, CV_8UC3, cv::Scalar::all(0));
    // Each of these calls pairs one unfit picture with a valid one, so the throw can only come
    // from the unfit one, whichever argument it is.
    EXPECT_THROW(ReadFormCode(small, rgba), std::invalid_argument);
    EXPECT_THROW(ReadFormCode(threeChannels, rgba), std::invalid_argument);
    EXPECT_THROW(ReadStudentNumber(kLayouts[0], rgba, small), std::invalid_argument);
    EXPECT_THROW(ReadAnswers(kLayouts[0], small, rgba, "A", 0), std::invalid_argument);
    // The mark test also samples the neighbours of its point: x = 0 would need column -1, and the
    // bottom row would need one row below the sheet.
    EXPECT_THROW(IsBubbleMarked(rgba, 0, 10), std::out_of_range);
    EXPECT_THROW(IsBubbleMarked(rgba, 10, kSheetHeight - 1), std::out_of_range);
}

}  // namespace
}  // namespace zenvor::scan
