#include "scan/reader/reading_guard.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

const Layout& kTwenty = kLayouts[0];  // code 00000: no code cell filled
constexpr double kFill = 0.38;        // a filled disc's radius, in option pitches

cv::Scalar Grey(double level) { return cv::Scalar(level, level, level, 255); }

cv::Point Centre(PixelPoint c) { return {c.x, c.y}; }

// A corrected sheet of paper at `paper` with the number 12345 and question 1's A, 2's
// B and 3's C filled with ink at `ink`.
cv::Mat Sheet(double paper, double ink) {
    cv::Mat sheet = testing::BlankSheet(Grey(paper));
    const int radius = static_cast<int>(kFill * kTwenty.optionPitch);
    for (int q = 0; q < 3; ++q)
        cv::circle(sheet, Centre(BubbleCentre(kTwenty, q, q)), radius, Grey(ink), cv::FILLED, cv::LINE_AA);
    for (int column = 0; column < 5; ++column)
        cv::circle(sheet, Centre(DigitCentre(kTwenty, column, column + 1)), radius, Grey(ink),
                   cv::FILLED, cv::LINE_AA);
    return sheet;
}

// Light added to every channel, `level` at `centre` falling off as a Gaussian of `sigma`.
void Glare(cv::Mat& sheet, cv::Point centre, double sigma, double level) {
    for (int y = 0; y < sheet.rows; ++y)
        for (int x = 0; x < sheet.cols; ++x) {
            const double r2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            const double add = level * std::exp(-r2 / (2 * sigma * sigma));
            cv::Vec4b& p = sheet.at<cv::Vec4b>(y, x);
            for (int c = 0; c < 3; ++c) p[c] = cv::saturate_cast<uchar>(p[c] + add);
        }
}

ReadingVerdict Verdict(const cv::Mat& sheet, const cv::Mat* paintedBy = nullptr) {
    cv::Mat marked = paintedBy != nullptr ? paintedBy->clone() : sheet.clone();
    if (paintedBy == nullptr) {
        cv::min(marked, cv::Scalar::all(254), marked);
        vThres2(marked);
    }
    return JudgeReading(&kTwenty, "00000", sheet, marked);
}

std::optional<std::string> Judge(const cv::Mat& sheet, const cv::Mat* paintedBy = nullptr) {
    return Verdict(sheet, paintedBy).refusal;
}

// Each way a reading goes wrong on a sheet the geometry guard passed, in the smallest
// picture that shows it, and the sheets it must keep.
TEST(ReadingGuard, KeepsWhatTheSheetShowsAndNamesWhatTheRulesMissed) {
    const PixelPoint a1 = BubbleCentre(kTwenty, 0, 0), e1 = BubbleCentre(kTwenty, 0, 4);
    struct Case {
        std::string name;
        cv::Mat sheet;
        std::optional<std::string> reason;
        std::vector<int> washedQuestions = {};  // kept, these questions to be looked at
        std::vector<int> washedColumns = {};    // ...and these number columns
    };
    std::vector<Case> cases;
    cases.push_back({"marks in plain light", Sheet(200, 40), std::nullopt});
    cases.push_back({"a scan: white paper all over", Sheet(255, 40), std::nullopt});
    // Pencil 15 levels under dim paper: under the rules' fixed contrast of 20, and a
    // quarter darker than its paper, as a faint mark is: the review list flags it, the
    // whole sheet is not refused for it. A firm mark the rules missed is.
    cases.push_back({"dim light, a faint mark", Sheet(60, 45), std::nullopt});
    cases.push_back({"dim light, a firm mark", Sheet(60, 38), "guard: a mark the rules did not read"});
    // Glare: what it hides is never read blank in silence. The questions and number
    // columns under it go on the review list; a code cell it washes out, or most of the
    // bubbles, cannot be judged and the reading is refused.
    {
        cv::Mat s = Sheet(150, 40);
        Glare(s, Centre(a1), 14, 400);
        cases.push_back({"glare washing out a mark", s, std::nullopt, {1}});
    }
    {
        cv::Mat s = Sheet(150, 40);
        Glare(s, Centre(e1), 14, 400);
        cases.push_back({"glare over an empty bubble: a mark would be gone too", s, std::nullopt, {1}});
    }
    {
        cv::Mat s = Sheet(90, 30);
        Glare(s, Centre(e1), 7, 100);
        cases.push_back({"a small spot of light, not saturated, on an empty bubble", s, std::nullopt, {1}});
    }
    {
        cv::Mat s = Sheet(150, 40);
        Glare(s, Centre(DigitCentre(kTwenty, 2, 3)), 14, 400);
        cases.push_back({"glare washing out a digit", s, std::nullopt, {}, {3}});
    }
    {
        cv::Mat s = Sheet(150, 40);
        Glare(s, {kCodeCells[3][0], kCodeCells[3][1]}, 14, 400);
        cases.push_back({"glare washing out a code cell", s, "guard: glare over the form code"});
    }
    {
        cv::Mat s = Sheet(150, 40);
        Glare(s, {320, 260}, 80, 400);
        cases.push_back({"glare over most of the sheet", s, "guard: glare over the marks"});
    }
    {
        cv::Mat s = Sheet(200, 40);
        Glare(s, {320, 470}, 14, 400);
        cases.push_back({"glare off the bubbles", s, std::nullopt});
    }
    {
        // Bent paper: question 4's D lies a third of a pitch right of where the
        // corners put it.
        cv::Mat s = Sheet(200, 40);
        const PixelPoint d4 = BubbleCentre(kTwenty, 3, 3);
        cv::circle(s, Centre(d4) + cv::Point(12, 0), static_cast<int>(kFill * kTwenty.optionPitch),
                   Grey(40), cv::FILLED, cv::LINE_AA);
        cases.push_back({"a mark moved off its bubble", s, "guard: a mark the rules did not read"});
    }
    {
        // A blob in question 5's box, clear of its bubble: no darkness at the centre.
        cv::Mat s = Sheet(200, 40);
        const PixelPoint c5 = BubbleCentre(kTwenty, 4, 2);
        cv::circle(s, Centre(c5) + cv::Point(11, 11), 8, Grey(40), cv::FILLED, cv::LINE_AA);
        cases.push_back({"a blob between the bubbles", s, "guard: a mark off the bubble grid"});
    }
    for (const Case& c : cases) {
        const ReadingVerdict v = Verdict(c.sheet);
        EXPECT_EQ(v.refusal, c.reason) << c.name;
        if (v.refusal) continue;
        EXPECT_EQ(v.washed.questions, c.washedQuestions) << c.name;
        EXPECT_EQ(v.washed.columns, c.washedColumns) << c.name;
    }

    // Paint where the sheet shows no pencil: question 1's E.
    const cv::Mat sheet = Sheet(200, 40);
    cv::Mat painted = sheet.clone();
    cv::min(painted, cv::Scalar::all(254), painted);
    vThres2(painted);
    cv::circle(painted, Centre(e1), 6, testing::kPaint, cv::FILLED);
    EXPECT_EQ(Judge(sheet, &painted), "guard: a mark read where the sheet shows none");
}

// A code cell lost to glare changes the layout, or names none: the code cells are
// judged without a layout too.
TEST(ReadingGuard, JudgesTheCodeCellsWhenTheCodeNamesNoLayout) {
    cv::Mat sheet = testing::BlankSheet(Grey(150));
    for (const int cell : {3, 4})
        cv::rectangle(sheet, cv::Rect(kCodeCells[cell][0] - 9, 0, 18, 15), Grey(30), cv::FILLED);
    cv::Mat marked = sheet.clone();
    vThres2(marked);
    EXPECT_EQ(ReadingGuardRejects(nullptr, "00011", sheet, marked), std::nullopt);
    EXPECT_EQ(ReadingGuardRejects(nullptr, "00001", sheet, marked),
              "guard: a mark the rules did not read");
}

// A bow lifts the code cells past the picture's top edge: what is left of a filled cell
// is a sliver too thin for the binarisation, and the rules read it empty. Its ink is still
// there, and the cell is read filled; paper, a faint smudge and a washed-out cell are not.
TEST(CodeWithDarkCells, ReadsTheCellsTheSheetShowsInked) {
    struct Case {
        const char* name;
        int height;     // rows of the filled cells 4 and 5 left on the picture (0: none)
        double ink;     // their grey on paper of 150
        const char* rules;  // what the rules read
        const char* dark;   // what is read with the cells' darkness
    };
    const Case cases[] = {
        {"whole cells", 18, 30, "00011", "00011"},
        {"slivers a bow left", 7, 30, "00000", "00011"},
        {"no cells", 0, 30, "00000", "00000"},
        {"a faint smudge in their place", 7, 120, "00000", "00000"},
        {"washed out by glare", 7, 148, "00000", "00000"},
    };
    for (const Case& c : cases) {
        cv::Mat sheet = testing::BlankSheet(Grey(150));
        if (c.height > 0)
            for (const int cell : {3, 4})
                cv::rectangle(sheet, cv::Rect(kCodeCells[cell][0] - 12, 0, 24, c.height), Grey(c.ink), cv::FILLED);
        cv::Mat marked = sheet.clone();
        vThres2(marked);
        cv::Mat dots = sheet.clone();
        const std::string rules = ReadFormCode(marked, dots);
        EXPECT_EQ(rules, c.rules) << c.name;
        EXPECT_EQ(CodeWithDarkCells(rules, sheet), c.dark) << c.name;
    }
}

}  // namespace
}  // namespace zenvor::scan
