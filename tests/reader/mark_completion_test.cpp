#include "scan/reader/mark_completion.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "level_photo.h"
#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "scan/reader/read_sheet.h"
#include "scan/reader/still.h"

namespace zenvor::scan {
namespace {

using testing::DrawNestedSquare;
using testing::kInk;
using testing::kPaper;

// The five marks of an upright sheet in a 640 x 480 frame, corners first.
const std::vector<cv::Point2d> kSheet = {{60, 50}, {580, 50}, {580, 430}, {60, 430}, {320, 130}};

void Square(cv::Mat& frame, cv::Point2d centre, double side, const cv::Scalar& colour = kInk) {
    const cv::Point2d half(side / 2, side / 2);
    cv::rectangle(frame, cv::Point(centre - half), cv::Point(centre + half), colour, cv::FILLED);
}

bool Near(const std::vector<cv::Point2d>& found, cv::Point2d at, double within) {
    return std::any_of(found.begin(), found.end(), [&](cv::Point2d p) { return cv::norm(p - at) < within; });
}

// Marks drawn nested (found by the search) or as dark squares (their ring filled in),
// and what completion makes of them: the five of the sheet, or the search's own marks.
TEST(CompleteMarks, TakesDarkSquaresOnlyWhereTheFormsGeometryWantsThem) {
    struct Drawn {
        cv::Point2d centre;
        double side = 40;
        cv::Scalar colour = kInk;
    };
    struct Case {
        const char* name;
        std::vector<int> nested;      // indices into kSheet drawn as marks
        std::vector<Drawn> squares;   // drawn solid
        bool completed;               // the five of kSheet come back
    };
    const std::vector<Case> cases = {
        {"one ring filled in", {0, 1, 2, 4}, {{kSheet[3]}}, true},
        {"three rings filled in", {1, 4}, {{kSheet[0]}, {kSheet[2]}, {kSheet[3]}}, true},
        {"the orientation mark filled in", {0, 1, 2, 3}, {{kSheet[4]}}, true},
        {"a square beside the sheet does not matter", {0, 1, 2, 4}, {{kSheet[3]}, {{320, 300}}}, true},
        {"one nested mark is too few", {0}, {{kSheet[1]}, {kSheet[2]}, {kSheet[3]}, {kSheet[4]}}, false},
        {"a square half the marks' size", {0, 1, 2, 4}, {{kSheet[3], 20}}, false},
        {"a square half again their size", {0, 1, 2, 4}, {{kSheet[3], 62}}, false},
        {"a light grey square", {0, 1, 2, 4}, {{kSheet[3], 40, cv::Scalar(170, 170, 170, 255)}}, false},
        {"an oblong", {0, 1, 2, 4}, {{kSheet[3], 40}, {kSheet[3] + cv::Point2d(25, 0), 40}}, false},
        // Two squares either of which could be the corner: no choice is made.
        {"two squares for one corner", {0, 1, 2, 4}, {{kSheet[3] + cv::Point2d(-30, 0)}, {kSheet[3] + cv::Point2d(30, 0)}}, false},
        {"no square where the corner is", {0, 1, 2, 4}, {{kSheet[3] + cv::Point2d(150, -120)}}, false},
    };
    for (const Case& c : cases) {
        cv::Mat frame(480, 640, CV_8UC4, kPaper);
        for (int i : c.nested) DrawNestedSquare(frame, kSheet[i], 20, 6);
        for (const Drawn& s : c.squares) Square(frame, s.centre, s.side, s.colour);
        MarkSearchBuffers search;
        const std::vector<cv::Point2d> found = FindNestedSquares(frame, 100, 200, 3, &search);
        ASSERT_EQ(found.size(), c.nested.size()) << c.name << ": the drawing nests otherwise";
        const std::vector<cv::Point2d> completed = CompleteMarks(found, search);
        if (!c.completed) {
            EXPECT_EQ(completed, found) << c.name;
            continue;
        }
        ASSERT_EQ(completed.size(), 5u) << c.name;
        for (cv::Point2d m : kSheet) EXPECT_TRUE(Near(completed, m, 2)) << c.name << ": nothing at " << m;
        EXPECT_TRUE(std::is_sorted(completed.begin(), completed.end(),
                                   [](cv::Point2d a, cv::Point2d b) { return a.y < b.y; }))
            << c.name;
    }
}

TEST(CompleteMarks, KeepsFiveThatMakeASheet) {
    cv::Mat frame(480, 640, CV_8UC4, kPaper);
    for (cv::Point2d m : kSheet) DrawNestedSquare(frame, m, 20, 6);
    Square(frame, {320, 300}, 40);
    MarkSearchBuffers search;
    const std::vector<cv::Point2d> found = FindNestedSquares(frame, 100, 200, 3, &search);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(CompleteMarks(found, search), found);
}

// A photo of the "far" level, made as bench_still makes it.
form::SimulatedFrame FarPhoto(int layout, std::uint64_t seed) { return testing::LevelPhoto("far", layout, seed); }

// Sheets far off whose small marks blur out of their nesting (seeds from bench_still's
// "far" level): the search finds some of the five, completion the rest, and what is
// read is the truth; without completion the frame is not read.
TEST(CompleteMarks, SmallSheetsWithMarksBlurredOutOfTheirNestingReadRight) {
    const struct {
        int layout;
        std::uint64_t seed;
        int nested;  // marks the first search finds by their nesting
        bool still; // only a rung of the still ladder finds enough of them
    } cases[] = {
        {0, 310011, 2, false},
        {0, 310001, 4, false},
        {2, 312004, 4, false},
        {1, 311001, 0, true},
        {1, 311004, 0, true},
    };
    for (const auto& c : cases) {
        const form::SimulatedFrame shot = FarPhoto(c.layout, c.seed);
        const std::string row = "seed " + std::to_string(c.seed);
        ReadOptions options;
        options.key = std::string(kLayouts[c.layout].capacity, 'A');
        ReadOptions without = options;
        without.completeMarks = false;
        EXPECT_EQ(FindNestedSquares(shot.rgba, options.c1, options.c2, options.b).size(),
                  static_cast<size_t>(c.nested))
            << row;
        const SheetReading plain = c.still ? ReadStill(shot.rgba, without).reading : ReadSheet(shot.rgba, without);
        EXPECT_FALSE(plain.read) << row << ": read without completion";
        const SheetReading r = c.still ? ReadStill(shot.rgba, options).reading : ReadSheet(shot.rgba, options);
        ASSERT_TRUE(r.read) << row << ": " << r.error.detail;
        EXPECT_EQ(r.code, shot.truth.code) << row;
        EXPECT_EQ(r.answers.answers, shot.truth.answers) << row;
        EXPECT_EQ(r.numberText, shot.truth.number) << row;
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(r.corners[i] - shot.truth.corners[i]), 2.0) << row << ": corner " << i;
    }
}

// By the rules alone (no guard) nothing is completed: exact mode reads what the nesting finds.
TEST(CompleteMarks, NotWithoutTheGuard) {
    const form::SimulatedFrame shot = FarPhoto(0, 310011);
    ReadOptions exact;
    exact.guard = false;
    const SheetReading r = ReadSheet(shot.rgba, exact);
    EXPECT_EQ(r.marks.size(), 2u);
    EXPECT_EQ(r.error.kind, ReadFailure::MarkCount);
}

}  // namespace
}  // namespace zenvor::scan
