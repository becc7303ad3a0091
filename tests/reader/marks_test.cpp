/*
 * Checks the three steps that turn a frame into the four corners of a sheet: finding the centres
 * of nested squares, arranging five centres clockwise, and accepting or refusing the corners for a
 * scan direction. The search tests draw marks on a blank frame, while the later steps get points
 * written out by hand, so a failure in one step does not spread to the tests of the next. kUpright
 * serves both sides: it is drawn for the search and handed as it stands to the arranging.
 */
#include "scan/reader/marks.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"

namespace zenvor::scan {
namespace {

using testing::DrawNestedSquare;
using testing::kPaper;

// Callers give the width first, but cv::Mat takes rows first, hence the swap.
cv::Mat Frame(int width = 640, int height = 480) {
    return cv::Mat(height, width, CV_8UC4, kPaper);
}

std::vector<cv::Point2d> Find(const cv::Mat& frame) { return FindNestedSquares(frame, 100, 200, 3); }

// The five marks of an upright sheet in a 640 x 480 frame.
const std::vector<cv::Point2d> kUpright = {{60, 50}, {580, 50}, {320, 130}, {60, 430}, {580, 430}};

// Equal counts together with a centre within 1 pixel of each drawn mark make the match one to one,
// since the marks lie far more than 2 pixels apart. A mark reported twice would therefore fail on
// the count.
TEST(FindNestedSquares, FindsEveryMarkWithItsCentreInYOrder) {
    struct Case {
        std::string name;
        std::vector<cv::Point2d> marks;
    };
    const std::vector<Case> cases = {
        {"five", kUpright},
        {"four, orientation mark hidden", {{60, 50}, {580, 50}, {60, 430}, {580, 430}}},
        {"six, a reflected double", {{60, 50}, {580, 50}, {320, 130}, {400, 200}, {60, 430}, {580, 430}}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        cv::Mat frame = Frame();
        for (const auto& m : c.marks) DrawNestedSquare(frame, m, 20, 6);
        const auto found = Find(frame);
        ASSERT_EQ(found.size(), c.marks.size()) << c.name;
        // Equal y is allowed because the corner marks come in pairs on one row. Starting at 1 also
        // skips the loop for the empty case.
        for (size_t i = 1; i < found.size(); ++i) EXPECT_LE(found[i - 1].y, found[i].y) << c.name;
        for (const auto& m : c.marks) {
            const bool near = std::any_of(found.begin(), found.end(),
                                          [&](const cv::Point2d& p) { return cv::norm(p - m) < 1.0; });
            EXPECT_TRUE(near) << c.name << ": no centre near " << m;
        }
    }
}

// Three edges are the least that count as a mark. Four or five still give one centre, so deeper
// edges must not be reported as further marks.
TEST(FindNestedSquares, NestingDepthAloneDecides) {
    struct Case {
        int levels;  // printed edges
        size_t found;
    };
    const std::vector<Case> cases = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}};
    for (const Case& c : cases) {
        cv::Mat frame = Frame();
        const cv::Point2d centre(300.5, 200.5);
        DrawNestedSquare(frame, centre, 30, 6, c.levels);
        const auto found = Find(frame);
        ASSERT_EQ(found.size(), c.found) << c.levels << " edges";
        for (const auto& p : found) EXPECT_LT(cv::norm(p - centre), 1.0) << c.levels << " edges";
    }
}

TEST(FindNestedSquares, LeavesTheFrameUnchanged) {
    cv::Mat frame = Frame();
    DrawNestedSquare(frame, {100, 100}, 20, 6);
    // A plain copy of a cv::Mat shares its pixels, and const does not protect them, so only a
    // clone can show a change. NORM_INF is the largest difference in any channel, so 0 means that
    // no pixel moved.
    const cv::Mat before = frame.clone();
    Find(frame);
    EXPECT_EQ(cv::norm(frame, before, cv::NORM_INF), 0);
}

// The marks are told apart by their distance from their mean, here (320, 218): the orientation
// mark is 88 away, the top pair about 310 and the bottom pair about 335. The nearest is dropped
// from the result and the other four become the corners.
TEST(Arrange, UprightMarksGiveCornersClockwise) {
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(kUpright, ScanDirection::Portrait);
    ASSERT_TRUE(corners.has_value());
    const Corners expected{{{60, 50}, {580, 50}, {580, 430}, {60, 430}}};
    EXPECT_EQ(*corners, expected);
}

TEST(Arrange, RefusesWrongCountsUpsideDownAndUnknownDirections) {
    std::vector<cv::Point2d> upsideDown;
    // A half turn about the middle of the frame reverses the y order, so the points are sorted
    // again to look like the search's output. The far pair is now on top, which both portrait
    // directions refuse.
    for (const auto& p : kUpright) upsideDown.push_back({640 - p.x, 480 - p.y});
    std::stable_sort(upsideDown.begin(), upsideDown.end(), [](auto& a, auto& b) { return a.y < b.y; });
    struct Case {
        std::string name;
        std::vector<cv::Point2d> marks;
        ScanDirection direction;
    };
    const std::vector<Case> cases = {
        {"none", {}, ScanDirection::Portrait},
        {"four", {kUpright.begin(), kUpright.begin() + 4}, ScanDirection::Portrait},
        {"six", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}, ScanDirection::Portrait},
        {"upside down", upsideDown, ScanDirection::Portrait},
        {"upside down, free", upsideDown, ScanDirection::FreePortrait},
        {"far pair below, landscape wants it left", kUpright, ScanDirection::FreeLandscape},
        {"unknown direction", kUpright, static_cast<ScanDirection>(7)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ArrangeNestedSquarePointsInClockWiseOrder(c.marks, c.direction)) << c.name;
}

// The last two marks share x = 10, so comparing x cannot tell left from right and the rank
// decides. (10, 70) is about 54.1 from the mean and (10, 71) about 55.1, so the first ranks fourth
// and goes bottom right, the other bottom left.
TEST(Arrange, EqualXInTheFarPairPutsTheFourthRankedBottomRight) {
    // Centre (4, 2.2): ranks (0, 0); (20, -30), (-20, -30); (10, 70), (10, 71).
    const std::vector<cv::Point2d> marks = {{-20, -30}, {20, -30}, {0, 0}, {10, 70}, {10, 71}};
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(marks, ScanDirection::Portrait);
    ASSERT_TRUE(corners.has_value());
    const Corners expected{{{-20, -30}, {20, -30}, {10, 70}, {10, 71}}};
    EXPECT_EQ(*corners, expected);
}

// The same tie in the upper pair: (-30, -40) is about 58.8 from the mean and (-30, -41) about
// 59.8, which makes the latter third.
TEST(Arrange, EqualXInTheNearPairPutsTheThirdRankedTopLeft) {
    const std::vector<cv::Point2d> marks = {
        {-30, -40}, {-30, -41}, {0, 1}, {-60, 80}, {60, 80}};
    // Centre (-12, 16): ranks (0, 1); (-30, -40), (-30, -41); (-60, 80), (60, 80).
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(marks, ScanDirection::Portrait);
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ((*corners)[0], cv::Point2d(-30, -41)) << "third-ranked is top-left";
    EXPECT_EQ((*corners)[1], cv::Point2d(-30, -40)) << "second-ranked is top-right";
}

TEST(Arrange, LandscapeRuleLogsAndWantsTheFarPairLeft) {
    // Sheet turned a quarter: far pair on the left, orientation mark near the right.
    const std::vector<cv::Point2d> marks = {{50, 60}, {590, 60}, {500, 240}, {50, 420}, {590, 420}};
    // The callback gets a string_view, which need not outlive the call, so each line is copied
    // into a string.
    std::vector<std::string> lines;
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(
        marks, ScanDirection::LandscapeLeft, [&](std::string_view l) { lines.emplace_back(l); });
    ASSERT_TRUE(corners.has_value());
    const Corners expected{{{50, 60}, {590, 60}, {590, 420}, {50, 420}}};
    EXPECT_EQ(*corners, expected);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("N1:"), std::string::npos);
    EXPECT_NE(lines[0].find("F2:"), std::string::npos);
    // Without a callback the rule still works.
    EXPECT_TRUE(ArrangeNestedSquarePointsInClockWiseOrder(marks, ScanDirection::FreeLandscape));
}

// Portrait and LandscapeLeft compare strictly with a sixth of the frame: for 600 that is 100 and
// 500, so 99.9 and 500.1 pass and 100 does not. FreePortrait wants the top edge to span 0.65 of
// the width, and the bottom corners left at the origin do not stop it from accepting.
TEST(CheckNestedSquaresPositions, EachDirectionHasItsOwnTest) {
    const Corners inCorners{{{99.9, 99.9}, {500.1, 99.9}, {500.1, 500.1}, {99.9, 500.1}}};
    const Corners onTheLine{{{100, 99.9}, {500.1, 99.9}, {500.1, 500.1}, {99.9, 500.1}}};
    const Corners topRightLow{{{99.9, 99.9}, {500.1, 100}, {500.1, 500.1}, {99.9, 500.1}}};
    // 0.65 in single precision is slightly below 0.65, so 650 of 1000 passes even a strict
    // comparison, while 649.99 stays under it.
    const Corners wide650{{{0, 0}, {650, 0}, {0, 0}, {0, 0}}};
    const Corners wide649{{{0, 0}, {649.99, 0}, {0, 0}, {0, 0}}};
    struct Case {
        std::string name;
        std::optional<Corners> corners;
        double w, h;
        ScanDirection direction;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"portrait, outer sixths", inCorners, 600, 600, ScanDirection::Portrait, true},
        {"portrait, top-left on W/6", onTheLine, 600, 600, ScanDirection::Portrait, false},
        {"landscape-left, top-right on H/6", topRightLow, 600, 600, ScanDirection::LandscapeLeft, false},
        {"free portrait, 650 of 1000 (single-precision 0.65)", wide650, 1000, 1000, ScanDirection::FreePortrait, true},
        {"free portrait, 649.99 of 1000", wide649, 1000, 1000, ScanDirection::FreePortrait, false},
        {"free landscape, anywhere", wide649, 1000, 1000, ScanDirection::FreeLandscape, true},
        {"null list", std::nullopt, 600, 600, ScanDirection::FreeLandscape, false},
    };
    for (const Case& c : cases) {
        // An accepted list must come back unaltered. The missing list is tried with FreeLandscape,
        // which takes corners anywhere, so that the refusal can only come from the list being
        // absent.
        const auto result = CheckNestedSquaresPositions(c.corners, c.w, c.h, c.direction);
        EXPECT_EQ(result.has_value(), c.accepted) << c.name;
        if (result) {
            EXPECT_EQ(*result, *c.corners) << c.name;
        }
    }
}

}  // namespace
}  // namespace zenvor::scan
