/*
 * Runs the whole reader on drawn sheets, from the pixels to the code, the graded answers and the
 * student number. A sheet is described by a SheetScene, drawn, in some tests slanted, and read by
 * ReadSheet with the key and type from ReadOptions; the result is compared with what was drawn.
 * Other tests cover sheets that read without being graded and frames that are refused, where the
 * error and the marks found so far are checked.
 */
#include "scan/reader/read_sheet.h"

#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"

namespace zenvor::scan {
namespace {

using testing::DrawSheetFrame;
using testing::SceneToFrame;
using testing::SheetScene;
using testing::Slant;

// A mild slant, the corners of the frame pulled in by different amounts.
const std::vector<cv::Point2f> kSlant = {{30, 20}, {10, 35}, {25, 15}, {15, 30}};
const std::vector<cv::Point2f> kOtherSlant = {{5, 30}, {35, 10}, {10, 25}, {30, 5}};

// The net is the right answers less the wrong ones divided by the type, and type 0 takes nothing
// off. The score is the net as a share of 100: 11 right and 4 wrong of 20 with type 4 give 11 -
// 4/4 = 10, and so 50.
struct Expected {
    std::string answers;
    int dogru, yanlis, bos;
    double net, puan;
    std::string numberText, studentNo;
};

TEST(ReadSheet, ReadsASlantedSheetOfEveryLayout) {
    struct Case {
        std::string name;
        SheetScene scene;
        std::string key;
        int type;
        std::vector<cv::Point2f> slant;
        Expected expected;
    };
    const std::string key20 = "ABCDEABCDEEDCBAEDCBA";
    const std::string key30 = "ABCDEABCDEEDCBAEDCBAAAAAABBBBB";
    const std::string key40 = key30 + "CCCCCDDDDD";
    std::vector<Case> cases;
    {
        SheetScene s;
        s.code = "00000";
        // The key at questions 11 to 15 is EDCBA, so of the five As only the last is right.
        s.answers = "ABCDEABCDE" "AAAAA     ";  // 10 right, 4 wrong, 1 right, 5 empty
        s.number = "12345";
        cases.push_back({"20 questions", s, key20, 4, kSlant,
                         {s.answers, 11, 4, 5, 10, 50, "12345", "12345"}});
    }
    {
        SheetScene s;
        s.code = "00010";
        // The key ends in BBBBB, so the five As are all wrong, but type 0 leaves the net at 25.
        // The leading blank of the number stays in numberText and is dropped from studentNo.
        s.answers = key30.substr(0, 25) + "AAAAA";  // 25 right, 5 wrong
        s.number = " 0987";
        cases.push_back({"30 questions", s, key30, 0, kOtherSlant,
                         {s.answers, 25, 5, 0, 25, 25 * (100.0 / 30), " 0987", "0987"}});
    }
    {
        SheetScene s;
        s.code = "00011";
        // The first 20 and the five Cs are right, the ten blanks are empty and the Es stand
        // against Ds. That gives 25 - 5/5 = 24, and 24 of 40 is 60. A blank inside the number is
        // kept in both of its forms.
        s.answers = key40.substr(0, 20) + std::string(10, ' ') + key40.substr(30, 5) + "EEEEE";
        s.number = "40 04";
        cases.push_back({"40 questions", s, key40, 5, kSlant,
                         {s.answers, 25, 5, 10, 24, 60, "40 04", "40 04"}});
    }
    for (const Case& c : cases) {
        const cv::Mat frame = Slant(DrawSheetFrame(c.scene), c.slant);
        ReadOptions options;
        options.key = c.key;
        options.type = c.type;
        const SheetReading r = ReadSheet(frame, options);
        ASSERT_TRUE(r.read) << c.name << ": " << r.error.detail;
        EXPECT_EQ(r.marks.size(), 5u) << c.name;
        EXPECT_EQ(r.code, c.scene.code) << c.name;
        // The layout is a pointer that can be null, so the test must stop here before the next
        // line follows it.
        ASSERT_NE(r.layout, nullptr) << c.name;
        EXPECT_EQ(r.layout->code, c.scene.code) << c.name;
        EXPECT_EQ(r.answers.answers, c.expected.answers) << c.name;
        EXPECT_EQ(r.answers.dogru, c.expected.dogru) << c.name;
        EXPECT_EQ(r.answers.yanlis, c.expected.yanlis) << c.name;
        EXPECT_EQ(r.answers.bos, c.expected.bos) << c.name;
        EXPECT_DOUBLE_EQ(r.answers.net, c.expected.net) << c.name;
        EXPECT_DOUBLE_EQ(r.answers.puan, c.expected.puan) << c.name;
        EXPECT_EQ(r.numberText, c.expected.numberText) << c.name;
        EXPECT_EQ(r.studentNo, c.expected.studentNo) << c.name;
        EXPECT_EQ(r.corrected.size(), cv::Size(640, 497)) << c.name;
        EXPECT_EQ(r.corrected.type(), CV_8UC4) << c.name;
    }
}

// The corners are given in pixels of the input frame, not of the corrected picture. With default
// options there is no key, yet the sheet still counts as read and its unmarked number comes back
// as five blanks.
TEST(ReadSheet, CornersAreTheCornerMarksInClockwiseOrder) {
    const SheetScene s;
    const SheetReading r = ReadSheet(DrawSheetFrame(s), {});
    ASSERT_TRUE(r.read) << r.error.detail;
    const cv::Point2d expected[4] = {
        SceneToFrame(s, {0, 0}), SceneToFrame(s, {kSheetWidth, 0}),
        SceneToFrame(s, {kSheetWidth, kWarpHeight}), SceneToFrame(s, {0, kWarpHeight})};
    for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm(r.corners[i] - expected[i]), 1.0) << i;
    EXPECT_EQ(r.answers.answers, "") << "no key, nothing graded";
    EXPECT_EQ(r.numberText, "     ");
    EXPECT_EQ(r.studentNo, "");
}

// An unknown code is not a failure: read is true while layout is null, so a caller must test
// layout as well. Here numberText is empty rather than five blanks, because without a layout no
// number is read.
TEST(ReadSheet, CodeNamingNoLayoutReadsWithZeroCounts) {
    SheetScene s;
    s.code = "00001";
    ReadOptions options;
    options.key = "ABCDE";
    const SheetReading r = ReadSheet(Slant(DrawSheetFrame(s), kSlant), options);
    ASSERT_TRUE(r.read) << r.error.detail;
    EXPECT_EQ(r.code, "00001");
    EXPECT_EQ(r.layout, nullptr);
    EXPECT_EQ(r.answers.dogru + r.answers.yanlis + r.answers.bos, 0);
    EXPECT_EQ(r.answers.puan, 0);
    EXPECT_EQ(r.answers.answers, "");
    EXPECT_EQ(r.numberText, "");
    EXPECT_EQ(r.studentNo, "");
    // at() takes the row first, so this is the pixel at x 266, y 3.
    EXPECT_EQ(r.corrected.at<cv::Vec4b>(3, 266), cv::Vec4b(0, 0, 255, 255)) << "code dots drawn";
}

// A refused frame keeps the marks that were found, so the count can be reported, but has no
// corrected picture. The upside-down sheet has the right five marks and fails only when they are
// arranged.
TEST(ReadSheet, FramesThatAreNotReadSayWhy) {
    SheetScene s;
    const cv::Mat sheet = DrawSheetFrame(s);
    cv::Mat upsideDown;
    cv::rotate(sheet, upsideDown, cv::ROTATE_180);
    // Drawing changes pixels in place, so each variant needs its own clone or the cases would
    // spoil one another.
    cv::Mat hidden = sheet.clone();  // orientation mark covered by a thumb
    const cv::Point2d o = SceneToFrame(s, s.orientationMark);
    cv::rectangle(hidden, cv::Rect(cv::Point(o) - cv::Point(40, 40), cv::Size(80, 80)),
                  testing::kPaper, cv::FILLED);
    cv::Mat doubled = sheet.clone();  // a reflection doubles the orientation mark
    testing::DrawNestedSquare(doubled, SceneToFrame(s, {200, 60}), 12 * s.scale, 4 * s.scale);
    struct Case {
        std::string name;
        cv::Mat frame;
        ReadFailure kind;
        std::string reason;
        size_t marks;
    };
    const std::vector<Case> cases = {
        {"empty frame", cv::Mat(), ReadFailure::NoFrame, "no frame", 0},
        {"blank frame", cv::Mat(480, 640, CV_8UC4, testing::kPaper), ReadFailure::NoMarks, "no marks", 0},
        {"orientation mark hidden", hidden, ReadFailure::MarkCount, "4 marks, need 5", 4},
        {"upside down", upsideDown, ReadFailure::NotUpright, "not upright", 5},
        {"six marks", doubled, ReadFailure::MarkCount, "6 marks, need 5", 6},
    };
    for (const Case& c : cases) {
        const SheetReading r = ReadSheet(c.frame, {});
        EXPECT_FALSE(r.read) << c.name;
        EXPECT_TRUE(r.error) << c.name;
        EXPECT_EQ(r.error.kind, c.kind) << c.name;
        EXPECT_EQ(r.error.detail, c.reason) << c.name;
        EXPECT_EQ(r.marks.size(), c.marks) << c.name;
        EXPECT_TRUE(r.corrected.empty()) << c.name;
    }
}

TEST(ReadSheet, LeavesTheFrameUnchanged) {
    SheetScene s;
    s.answers = "ABCDE";
    const cv::Mat frame = DrawSheetFrame(s);
    const cv::Mat before = frame.clone();
    ReadOptions options;
    options.key = "ABCDE";
    // The read must succeed, or the comparison would say nothing about the later steps, such as
    // drawing the dots, which belong on the corrected picture and not on the input.
    ASSERT_TRUE(ReadSheet(frame, options).read);
    EXPECT_EQ(cv::norm(frame, before, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace zenvor::scan
