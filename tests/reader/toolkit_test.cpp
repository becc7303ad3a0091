/*
 * Pins down the small picture and geometry helpers of ZenvorClass: what they give for null,
 * whether they leave their input untouched, and the exact rounding of a distance. Each test builds
 * its own small matrix, so none depends on another.
 */
#include "scan/reader/toolkit.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace zenvor::scan {
namespace {

TEST(ZenvorClass, CreateMatrixOfNullIsEmptyAndCopiesAreDeep) {
    EXPECT_TRUE(ZenvorClass::CreateMatrix(nullptr).empty());
    cv::Mat source(4, 4, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    cv::Mat copy = ZenvorClass::CreateMatrix(source);
    // Assigning a cv::Mat only shares its pixels, so writing over the copy would show up in the
    // source if it were not deep.
    copy.setTo(cv::Scalar(9, 9, 9, 9));
    EXPECT_EQ(source.at<cv::Vec4b>(0, 0), cv::Vec4b(1, 2, 3, 4));
}

TEST(ZenvorClass, TextureOfNullIsNullAndDropsAlpha) {
    EXPECT_FALSE(ZenvorClass::ConvertMatToTexture2D(nullptr).has_value());
    const cv::Mat rgba(3, 5, CV_8UC4, cv::Scalar(10, 20, 30, 40));
    const auto picture = ZenvorClass::ConvertMatToTexture2D(&rgba);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->type(), CV_8UC3);
    EXPECT_EQ(picture->size(), rgba.size());
    EXPECT_EQ(picture->at<cv::Vec3b>(2, 4), cv::Vec3b(10, 20, 30));
}

TEST(ZenvorClass, PointDistanceTakesTheRootInSinglePrecision) {
    // The root of 2 rounded to a float and widened to double differs from the double root from the
    // eighth decimal on.
    EXPECT_EQ(ZenvorClass::PointDistance({0, 0}, {1, 1}), 1.4142135381698608);
    EXPECT_NE(ZenvorClass::PointDistance({0, 0}, {1, 1}), 1.4142135623730951);
    EXPECT_EQ(ZenvorClass::PointDistance({3, 4}, {0, 0}), 5.0);
}

TEST(ZenvorClass, BlurLeavesItsInputAlone) {
    cv::Mat grey(20, 20, CV_8UC1, cv::Scalar(0));
    grey.at<uchar>(10, 10) = 255;
    const cv::Mat blurred = ZenvorClass::ApplyGaussianBlur(grey, 3);
    EXPECT_EQ(grey.at<uchar>(10, 10), 255);
    EXPECT_EQ(grey.at<uchar>(10, 11), 0);
    EXPECT_GT(blurred.at<uchar>(10, 11), 0);
    EXPECT_LT(blurred.at<uchar>(10, 10), 255);
}

TEST(ZenvorClass, DrawCirclesMakesSolidDotsAbout17Across) {
    const cv::Mat frame(60, 60, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const cv::Scalar red(255, 0, 0);
    // Radius 1 plus half of thickness 15 reaches 8.5 pixels out, so 8 is inside and 10 is outside.
    const cv::Mat drawn = ZenvorClass::DrawCircles(frame, {{30.9, 30.9}}, red, 1, 15);
    // countNonZero takes a single channel, hence the reshape.
    EXPECT_EQ(cv::countNonZero(cv::Mat(frame.reshape(1))), 0) << "input changed";
    const auto isRed = [&](int x, int y) { return drawn.at<cv::Vec4b>(y, x)[0] == 255; };
    EXPECT_TRUE(isRed(30, 30));  // fractional centre truncated
    EXPECT_TRUE(isRed(30 - 8, 30) && isRed(30 + 8, 30) && isRed(30, 30 - 8) && isRed(30, 30 + 8));
    EXPECT_FALSE(isRed(30 - 10, 30) || isRed(30 + 10, 30));
    EXPECT_EQ(drawn.at<cv::Vec4b>(30, 30)[3], 0) << "three-value colour has alpha 0";
}

}  // namespace
}  // namespace zenvor::scan
