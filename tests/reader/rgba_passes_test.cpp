/*
 * Compares BrightestOf, BrightestChannel and PaintedMask with plain OpenCV chains that compute the
 * same results plane by plane. Cases builds the pictures from seeded noise, varying width, channel
 * count, value range and row stride; each one goes through both routes, and the results must match
 * exactly. A second test expects std::invalid_argument for a one-channel and a 16-bit picture.
 */
#include "scan/reader/rgba_passes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zenvor::scan {
namespace {

// The library chains the passes replace.
cv::Mat LibraryBrightestChannel(const cv::Mat& rgb) {
    std::vector<cv::Mat> planes;
    cv::split(rgb, planes);
    cv::Mat top;
    cv::max(planes[0], planes[1], top);
    cv::max(top, planes[2], top);
    return top;
}

cv::Mat LibraryPaintedMask(const cv::Mat& rgb) {
    std::vector<cv::Mat> planes;
    cv::split(rgb, planes);
    cv::Mat painted;
    // The AND of two bytes is 255 only when both are: 255 & 254 gives 254, which the compare turns
    // into 0.
    cv::bitwise_and(planes[1], planes[2], painted);
    cv::compare(painted, 255, painted, cv::CMP_EQ);
    return painted;
}

// Values drawn from [low, 256): near 255 every combination of green and blue at 255 turns up.
cv::Mat Noise(cv::Size size, int type, int low, unsigned seed) {
    cv::Mat picture(size, type);
    cv::RNG random(seed);
    random.fill(picture, cv::RNG::UNIFORM, low, 256);
    return picture;
}

bool Same(const cv::Mat& a, const cv::Mat& b) {
    // Size and type go first, because comparing mismatched matrices throws instead of giving
    // false; countNonZero takes a single channel only.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

struct Case {
    const char* name;
    cv::Mat picture;
};

std::vector<Case> Cases() {
    const cv::Mat wide = Noise({700, 520}, CV_8UC4, 250, 9);
    // Colours end at 85 at most (255 / 3) under an alpha of 255, so a pass that counted alpha
    // would answer 255.
    cv::Mat dimWithOpaqueAlpha = Noise({37, 5}, CV_8UC4, 0, 4) / 3;
    dimWithOpaqueAlpha.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    cv::Mat brightInTail = Noise({131, 2}, CV_8UC4, 0, 10) / 2;
    // The last pixel of the last row holds 251 while the halved noise stays at 128 or below, so
    // skipping a row's end gives a wrong maximum.
    brightInTail.at<cv::Vec4b>(1, 130) = {9, 251, 3, 255};
    return {
        {"a sheet of any values", Noise({640, 497}, CV_8UC4, 0, 1)},
        {"a sheet near white", Noise({640, 497}, CV_8UC4, 253, 2)},
        {"rows with a tail after the blocks", Noise({37, 11}, CV_8UC4, 254, 3)},
        {"wide blocks and a tail", Noise({200, 3}, CV_8UC4, 0, 8)},
        {"the brightest in a tail", brightInTail},
        {"narrower than a block", Noise({15, 4}, CV_8UC4, 254, 5)},
        {"one pixel", Noise({1, 1}, CV_8UC4, 254, 6)},
        {"RGB", Noise({33, 7}, CV_8UC3, 254, 7)},
        {"a window of a larger picture", wide(cv::Rect(3, 5, 640, 497))},
        {"alpha brighter than every colour", dimWithOpaqueAlpha},
    };
}

TEST(RgbaPasses, GiveTheLibraryChainsResultsOnEveryCase) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const cv::Mat top = LibraryBrightestChannel(c.picture);
        double brightest = 0;
        cv::minMaxLoc(top, nullptr, &brightest);
        EXPECT_EQ(BrightestOf(c.picture), static_cast<int>(brightest));
        EXPECT_TRUE(Same(BrightestChannel(c.picture), top));
        EXPECT_TRUE(Same(PaintedMask(c.picture), LibraryPaintedMask(c.picture)));
    }
}

TEST(RgbaPasses, RefuseGreyAndWiderPictures) {
    EXPECT_THROW(BrightestOf(cv::Mat(4, 4, CV_8UC1, cv::Scalar(0))), std::invalid_argument);
    EXPECT_THROW(PaintedMask(cv::Mat(4, 4, CV_16UC4, cv::Scalar::all(0))), std::invalid_argument);
}

}  // namespace
}  // namespace zenvor::scan
