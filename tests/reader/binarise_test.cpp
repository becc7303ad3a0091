/*
 * Checks how vThres2 paints solid dark blobs on a sheet in place, and how Erode shrinks a mask.
 * The painting tests draw on a BlankSheet, run vThres2, then read single pixels or the bounds of
 * the paint. Where untouched pixels matter, a clone taken beforehand is the reference. The last
 * test drives Erode alone, on bars of known width.
 */
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

using testing::BlankSheet;
using testing::kInk;
using testing::kPaint;
using testing::PixelAt;

const cv::Vec4b kPainted(0, 255, 255, 255);

// Equal bounds in inRange keep exact matches in all four channels, so a near shade does not widen
// the box. With nothing painted the box is empty, which the glare test relies on.
cv::Rect PaintedBox(const cv::Mat& sheet) {
    cv::Mat mask;
    cv::inRange(sheet, kPaint, kPaint, mask);
    return cv::boundingRect(mask);
}

TEST(vThres2, PaintsSolidBlobsAndDropsThinPrint) {
    struct Case {
        std::string name;
        void (*draw)(cv::Mat&);
        bool painted;  // at (300, 200)
    };
    const std::vector<Case> cases = {
        {"filled bubble", [](cv::Mat& s) { cv::circle(s, {300, 200}, 9, kInk, cv::FILLED); }, true},
        {"empty bubble, thin ring", [](cv::Mat& s) { cv::circle(s, {300, 200}, 12, kInk, 2); }, false},
        {"ring of a 4-pixel pen", [](cv::Mat& s) { cv::circle(s, {300, 200}, 12, kInk, 4); }, false},
        {"ring of a 5-pixel pen, filled with its hole", [](cv::Mat& s) { cv::circle(s, {300, 200}, 12, kInk, 5); }, true},
        {"a line of text", [](cv::Mat& s) { cv::putText(s, "ABC 123", {270, 205}, cv::FONT_HERSHEY_SIMPLEX, 0.6, kInk, 1); }, false},
        {"12-pixel square: 10 x 10 after the shrink", [](cv::Mat& s) { cv::rectangle(s, cv::Rect(294, 194, 12, 12), kInk, cv::FILLED); }, false},
        {"13-pixel square: 11 x 11 after the shrink", [](cv::Mat& s) { cv::rectangle(s, cv::Rect(294, 194, 13, 13), kInk, cv::FILLED); }, true},
        {"13 wide but 12 high", [](cv::Mat& s) { cv::rectangle(s, cv::Rect(294, 194, 13, 12), kInk, cv::FILLED); }, false},
        {"two touching bubbles: one blob, the neck painted too", [](cv::Mat& s) {
             // Radius 10 around x = 290 and x = 310 meets at x = 300, so the pixel tested is the
             // neck.
             cv::circle(s, {290, 200}, 10, kInk, cv::FILLED);
             cv::circle(s, {310, 200}, 10, kInk, cv::FILLED);
         }, true},
        {"blank sheet", [](cv::Mat&) {}, false},
    };
    for (const Case& c : cases) {
        cv::Mat sheet = BlankSheet();
        c.draw(sheet);
        const cv::Mat before = sheet.clone();
        vThres2(sheet);
        EXPECT_EQ(PixelAt(sheet, 300, 200) == kPainted, c.painted) << c.name;
        // A rejected shape must leave no trace: an infinity norm of 0 means no channel of any
        // pixel moved.
        if (!c.painted) {
            EXPECT_EQ(cv::norm(sheet, before, cv::NORM_INF), 0) << c.name << ": changed";
        }
    }
}

// The blur widens the thresholded blob by about a pixel, so the erosion leaves
// the patch one pixel inside the ink, with rounded corners.
TEST(vThres2, PaintedPatchLiesInsideTheInkInTheExactColour) {
    cv::Mat sheet = BlankSheet();
    cv::rectangle(sheet, cv::Rect(300, 200, 16, 16), kInk, cv::FILLED);
    vThres2(sheet);
    // The ink covers x 300 to 315 and the patch 301 to 314, hence 14. The pixels read below lie at
    // y = 208, halfway down the side, away from the rounded corners.
    EXPECT_EQ(PaintedBox(sheet), cv::Rect(301, 201, 14, 14));
    EXPECT_EQ(PixelAt(sheet, 301, 208), kPainted) << "alpha 255 too";
    EXPECT_EQ(PixelAt(sheet, 300, 208), cv::Vec4b(30, 30, 30, 255)) << "the rim keeps its ink";
}

TEST(vThres2, KeepsEveryOtherPixelAndItsAlpha) {
    cv::Mat sheet = BlankSheet(cv::Scalar(200, 190, 180, 77));
    cv::circle(sheet, {300, 200}, 9, cv::Scalar(30, 30, 30, 77), cv::FILLED);
    const cv::Mat before = sheet.clone();
    vThres2(sheet);
    EXPECT_EQ(PixelAt(sheet, 300, 200), kPainted) << "painted alpha is 255";
    cv::Mat unpainted;
    // The mask first marks the painted pixels and is then inverted, so ~unpainted below picks the
    // painted ones again. Clearing their differences leaves the pixels that must not have changed.
    cv::inRange(sheet, kPaint, kPaint, unpainted);
    cv::bitwise_not(unpainted, unpainted);
    cv::Mat diff;
    cv::absdiff(sheet, before, diff);
    diff.setTo(cv::Scalar::all(0), ~unpainted);
    EXPECT_EQ(cv::norm(diff, cv::NORM_INF), 0);
    EXPECT_EQ(PixelAt(sheet, 10, 10), cv::Vec4b(200, 190, 180, 77));
}

TEST(vThres2, GlareIsNotPaintedYetPassesTheMarkTest) {
    cv::Mat sheet = BlankSheet();
    cv::rectangle(sheet, cv::Rect(200, 150, 120, 120), cv::Scalar(255, 255, 255, 255), cv::FILLED);
    vThres2(sheet);
    EXPECT_EQ(PixelAt(sheet, 260, 210), cv::Vec4b(255, 255, 255, 255));
    EXPECT_TRUE(PaintedBox(sheet).empty());
    EXPECT_TRUE(IsBubbleMarked(sheet, 260, 210));
}

TEST(Erode, SideIsTwiceTheSizePlusOneTruncated) {
    struct Case {
        float size;
        int removedBelow;  // widest square line that vanishes
    };
    // The side is int(2 * size + 1): 5, 3, 3 (from 3.8) and 4. A bar survives once it is as wide
    // as the side, so the widest that vanishes is one less: 4, 2, 2 and 3.
    for (const Case c : {Case{2, 4}, Case{1, 2}, Case{1.4f, 2}, Case{1.5f, 3}}) {
        for (int width = 1; width <= 6; ++width) {
            cv::Mat m(40, 40, CV_8UC1, cv::Scalar(0));
            // The 20 rows exceed the largest side, 5, so the width alone decides.
            cv::rectangle(m, cv::Rect(10, 10, width, 20), cv::Scalar(255), cv::FILLED);
            Erode(m, c.size);
            EXPECT_EQ(cv::countNonZero(m) == 0, width <= c.removedBelow)
                << "size " << c.size << " width " << width;
        }
    }
}

}  // namespace
}  // namespace zenvor::scan
