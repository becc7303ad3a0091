/*
 * Checks that a student number is read back from painted digit cells and that the cells found are
 * dotted in yellow on a second picture. NumberSheet fills the wanted cells of a blank sheet, and
 * ReadStudentNumber takes that sheet along with the one it draws on. Both tests run over three
 * layouts, and a failure prints the layout's code.
 */
#include <string>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "scan/reader/read_sheet.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

using testing::BlankSheet;
using testing::PaintAt;
using testing::PixelAt;

// Digit cells as printed, per layout: column x for digits 1..5 and row y for 0..9.
struct PrintedNumber {
    const Layout* layout;
    std::vector<int> columns;
    std::vector<int> rows;
};
const std::vector<PrintedNumber> kPrinted = {
    {&kLayouts[0], {462, 497, 533, 568, 604}, {106, 142, 177, 213, 248, 284, 320, 355, 391, 426}},
    {&kLayouts[1], {506, 533, 560, 586, 613}, {106, 142, 177, 213, 248, 284, 319, 355, 391, 426}},
    {&kLayouts[2], {532, 555, 577, 599, 621}, {106, 142, 177, 213, 248, 284, 320, 355, 391, 426}},
};

// `filled[i]` lists the digits filled in column i.
cv::Mat NumberSheet(const PrintedNumber& p, const std::vector<std::string>& filled) {
    cv::Mat marked = BlankSheet();
    // Index i picks the column and the digit picks the row: "36" at index 2 of the first layout
    // fills x 533 at y 213 and y 320. An empty string leaves its column blank.
    for (size_t i = 0; i < filled.size(); ++i)
        for (char d : filled[i]) PaintAt(marked, p.columns[i], p.rows[d - '0']);
    return marked;
}

TEST(ReadStudentNumber, OneCharacterPerColumn) {
    struct Case {
        std::string name;
        std::vector<std::string> filled;
        std::string text, trimmed;
    };
    // A blank column reads as a space and a double one as '*', so the text keeps five characters.
    // Trimming drops the leading space of " 2345" but not the inner one of "12 45".
    const std::vector<Case> cases = {
        {"digits 1 to 5", {"1", "2", "3", "4", "5"}, "12345", "12345"},
        {"nothing filled", {"", "", "", "", ""}, "     ", ""},
        {"empty first column", {"", "2", "3", "4", "5"}, " 2345", "2345"},
        {"empty middle column stays inside", {"1", "2", "", "4", "5"}, "12 45", "12 45"},
        {"two in the third column", {"1", "2", "36", "4", "5"}, "12*45", "12*45"},
        {"zeros and nines, rows 0 and 9", {"0", "9", "0", "9", "6"}, "09096", "09096"},
    };
    for (const PrintedNumber& p : kPrinted)
        for (const Case& c : cases) {
            cv::Mat marked = NumberSheet(p, c.filled);
            cv::Mat rgba = BlankSheet();
            const std::string text = ReadStudentNumber(*p.layout, marked, rgba);
            EXPECT_EQ(text, c.text) << p.layout->code << ": " << c.name;
            EXPECT_EQ(TrimWhiteSpace(text), c.trimmed) << p.layout->code << ": " << c.name;
        }
}

TEST(ReadStudentNumber, EveryFilledCellGetsAYellowDotOfTheLayoutsSize) {
    for (const PrintedNumber& p : kPrinted) {
        cv::Mat marked = NumberSheet(p, {"1", "2", "36", "4", "5"});
        cv::Mat rgba = BlankSheet();
        ReadStudentNumber(*p.layout, marked, rgba);
        const cv::Vec4b yellow(255, 255, 0, 255);
        EXPECT_EQ(PixelAt(rgba, p.columns[2], p.rows[3]), yellow) << p.layout->code;
        EXPECT_EQ(PixelAt(rgba, p.columns[2], p.rows[6]), yellow) << p.layout->code;
        EXPECT_EQ(PixelAt(rgba, p.columns[0], p.rows[1]), yellow) << p.layout->code;
        // Column 0 holds digit 1; row 2 lies 35 pixels lower, out of the dot's reach.
        EXPECT_NE(PixelAt(rgba, p.columns[0], p.rows[2]), yellow) << p.layout->code;
        // Thickness 8 reaches 4 pixels out, thickness 18 reaches 9.
        const bool wide = PixelAt(rgba, p.columns[0] + 6, p.rows[1]) == yellow;
        // The probe, 6 pixels from the centre, falls between the two reaches.
        EXPECT_EQ(wide, p.layout->numberDotThickness == 18) << p.layout->code;
    }
    // The loop would also pass if all layouts had 18; this pins a narrow one.
    EXPECT_EQ(kLayouts[2].numberDotThickness, 8);
}

}  // namespace
}  // namespace zenvor::scan
