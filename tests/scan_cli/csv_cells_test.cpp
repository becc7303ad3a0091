// CSV cells a spreadsheet would run as a formula are written as text.
#include <gtest/gtest.h>

#include "report.h"

namespace zenvor::cli {
namespace {

TEST(CsvCells, TextThatASpreadsheetWouldRunGetsALeadingApostrophe) {
    const struct {
        std::string input, cell;
    } cases[] = {
        {"=1+2.png", "\"'=1+2.png\""},
        {"+1.png", "\"'+1.png\""},
        {"-1.png", "\"'-1.png\""},
        {"@SUM(A1).png", "\"'@SUM(A1).png\""},
        {"\tx.png", "\"'\tx.png\""},
        {"\rx.png", "\"'\rx.png\""},
        {"=HYPERLINK(\"http:x\",\"c\")", "\"'=HYPERLINK(\"\"http:x\"\",\"\"c\"\")\""},
        {"a=b.png", "\"a=b.png\""},      // only a first character starts a formula
        {"scans/-1.png", "\"scans/-1.png\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        ScanOutcome o;
        o.reason = c.input;  // the reason is a text cell too
        const std::string row = CsvRow(c.input, o);
        EXPECT_TRUE(row.starts_with(c.cell + ",false,")) << row;
        EXPECT_TRUE(row.ends_with("," + c.cell)) << row;
    }
}

}  // namespace
}  // namespace zenvor::cli
