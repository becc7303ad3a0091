/*
 * Checks the perspective warp that turns a quadrilateral in a camera frame into an upright sheet.
 * TransformRawMatrix is given four corner marks and yields a sheet of fixed size, while
 * TransformMatrix takes a list of corners and a border that shifts the target. The tests colour
 * the frame so that a sheet pixel tells which frame point it came from.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "scan/reader/layout.h"
#include "scan/reader/marks.h"

namespace zenvor::scan {
namespace {

TEST(TransformRawMatrix, AlwaysGivesA640By497RgbaSheet) {
    const Corners corners{{{100, 80}, {500, 90}, {520, 400}, {90, 390}}};
    // The corners stay the same while the frame grows, so the sheet's size cannot depend on the
    // frame's.
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(1280, 720), cv::Size(1920, 1080)}) {
        const cv::Mat frame(size, CV_8UC4, cv::Scalar(10, 20, 30, 40));
        const cv::Mat sheet = TransformRawMatrix(frame, corners);
        EXPECT_EQ(sheet.cols, 640) << size;
        EXPECT_EQ(sheet.rows, 497) << size;
        EXPECT_EQ(sheet.type(), CV_8UC4) << size;
    }
}

TEST(TransformRawMatrix, CornerMarksLandOnThePictureCorners) {
    // A frame of four colour quadrants meeting at known points: the sheet is the
    // middle of the frame, so the sheet's quadrant borders sit where they map.
    cv::Mat frame(480, 640, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // The marks span 320 by 248.8285 pixels; doubled, that is 640 by 497.657, of which the sheet
    // keeps 497 whole rows.
    const Corners corners{{{100, 100}, {420, 100}, {420, 348.8285}, {100, 348.8285}}};  // half scale
    // Colour every frame pixel by its position so that the warp can be traced back.
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec4b>(y, x) = cv::Vec4b(x / 4, y / 4, 77, 200);
    // Dividing by 4 keeps positions within a byte: the largest x, 639, is stored as 159.
    const cv::Mat sheet = TransformRawMatrix(frame, corners);
    // Sheet pixel (x, y) shows frame point (100 + x / 2, 100 + y / 2).
    struct Probe {
        int x, y;
    };
    for (const Probe p : {Probe{0, 0}, Probe{320, 248}, Probe{639, 496}, Probe{0, 496}}) {
        const cv::Vec4b pixel = sheet.at<cv::Vec4b>(p.y, p.x);
        // For x 320 the frame point is 260, stored as 65. The tolerance of 1 covers the integer
        // division and the interpolation.
        EXPECT_NEAR(pixel[0], (100 + p.x / 2.0) / 4, 1.0) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[1], (100 + p.y * 0.5) / 4, 1.0) << p.x << "," << p.y;
        EXPECT_EQ(pixel[2], 77);
        EXPECT_EQ(pixel[3], 200) << "alpha is warped like any channel";
    }
}

TEST(TransformRawMatrix, OutsideTheFrameIsZeroInEveryChannel) {
    const cv::Mat frame(480, 640, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    // The marks span 500 pixels each way from -200, so sheet pixel (10, 10) falls near frame x
    // -192, outside, and x 630 near 292, inside.
    const Corners beyond{{{-200, -200}, {300, -200}, {300, 300}, {-200, 300}}};
    const cv::Mat sheet = TransformRawMatrix(frame, beyond);
    EXPECT_EQ(sheet.at<cv::Vec4b>(10, 10), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(sheet.at<cv::Vec4b>(490, 630), cv::Vec4b(200, 200, 200, 255));
}

TEST(TransformMatrix, EmptyListGivesEmptyAndOtherCountsAreACallersBug) {
    const cv::Mat frame(480, 640, CV_8UC4, cv::Scalar::all(0));
    EXPECT_TRUE(TransformMatrix(frame, {}, {0, 0}).empty());
    EXPECT_THROW(TransformMatrix(frame, {{0, 0}, {1, 0}, {1, 1}}, {0, 0}), std::invalid_argument);
}

TEST(TransformMatrix, BorderSpaceMovesTheTargetInwards) {
    cv::Mat frame(480, 640, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    cv::rectangle(frame, cv::Point(100, 100), cv::Point(500, 400), cv::Scalar(255, 255, 255, 255),
                  cv::FILLED);
    const std::vector<cv::Point2d> corners = {{100, 100}, {500, 100}, {500, 400}, {100, 400}};
    // Frame corner (100, 100) lands at x 20, y 30. The probes below are written row first: (40,
    // 30) means x 30, y 40.
    const cv::Mat sheet = TransformMatrix(frame, corners, {20, 30});
    EXPECT_EQ(sheet.at<cv::Vec4b>(40, 30)[0], 255) << "inside the white";
    EXPECT_EQ(sheet.at<cv::Vec4b>(25, 30)[0], 0) << "above the top edge, now at y 30";
    EXPECT_EQ(sheet.at<cv::Vec4b>(40, 15)[0], 0) << "left of the left edge, now at x 20";
}

}  // namespace
}  // namespace zenvor::scan
