// The binarisation's own primitives against the OpenCV calls they replace: every
// output pixel equal, on pictures that reach the borders, the extremes and the
// rounding of the means.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "scan/reader/blurred_grey.h"
#include "scan/reader/lower_white.h"
#include "scan/reader/mean_threshold.h"
#include "scan/reader/readers.h"
#include "scan/reader/square_erode.h"

namespace zenvor::scan {
namespace {

struct Picture {
    std::string name;
    cv::Mat pixels;
};

// An 8-bit picture of `channels` per kind: the extremes, noise, steps and a sheet.
std::vector<Picture> Pictures(int channels) {
    const int type = CV_MAKETYPE(CV_8U, channels);
    std::vector<Picture> all;
    // The seeds are fixed, so each run sees the same pictures. OpenCV leaves the upper limit out
    // of the uniform range, hence high + 1.
    auto noise = [&](cv::Size size, int low, int high, uint64_t seed) {
        cv::Mat m(size, type);
        cv::RNG rng(seed);
        rng.fill(m, cv::RNG::UNIFORM, low, high + 1);
        return m;
    };
    // Some sizes are smaller than the 5x5 blur or the 61 block, so every pixel there depends on
    // the border handling; 61x61 equals the block, and 62x60 is one above it and one below.
    for (const cv::Size size : {cv::Size(640, 497), cv::Size(3, 3), cv::Size(4, 7), cv::Size(5, 5),
                                cv::Size(61, 61), cv::Size(62, 60), cv::Size(7, 300), cv::Size(300, 7),
                                cv::Size(129, 33), cv::Size(1, 40), cv::Size(40, 1)}) {
        const std::string at = " " + std::to_string(size.width) + "x" + std::to_string(size.height);
        all.push_back({"black" + at, cv::Mat(size, type, cv::Scalar::all(0))});
        all.push_back({"white" + at, cv::Mat(size, type, cv::Scalar::all(255))});
        all.push_back({"noise" + at, noise(size, 0, 255, 7)});
        all.push_back({"only 0 and 255" + at, noise(size, 0, 1, 11) * 255});
        all.push_back({"noise near 200" + at, noise(size, 185, 215, 13)});
    }
    // Steps of one level in both directions: every mean lands near every rounding point.
    cv::Mat ramp(497, 640, type);
    // Only the first channel is filled here, the rest below with a different slope, so that
    // mixed-up channels would show in the grey value.
    for (int y = 0; y < ramp.rows; ++y)
        for (int x = 0; x < ramp.cols; ++x)
            ramp.ptr<uint8_t>(y)[x * channels] = static_cast<uint8_t>((x / 3 + y / 2) % 256);
    for (int y = 0; y < ramp.rows; ++y)
        for (int x = 0; x < ramp.cols; ++x)
            for (int c = 1; c < channels; ++c) ramp.ptr<uint8_t>(y)[x * channels + c] = static_cast<uint8_t>((x + 5 * c) % 256);
    all.push_back({"ramps", ramp});
    cv::Mat sheet = testing::BlankSheet();
    for (int i = 0; i < 12; ++i) cv::circle(sheet, {30 + 52 * i, 40 + 37 * i}, 9, testing::kInk, cv::FILLED);
    // The dark square touches the top left corner and the white one ends at 640x497 in the bottom
    // right, which puts strong edges against the border.
    cv::rectangle(sheet, cv::Rect(0, 0, 30, 30), testing::kInk, cv::FILLED);
    cv::rectangle(sheet, cv::Rect(610, 467, 30, 30), cv::Scalar::all(255), cv::FILLED);
    cv::putText(sheet, "ABC 123", {270, 205}, cv::FONT_HERSHEY_SIMPLEX, 0.6, testing::kInk, 1);
    if (channels == 4) {
        all.push_back({"sheet", sheet});
    } else {
        cv::Mat grey;
        cv::cvtColor(sheet, grey, cv::COLOR_RGBA2GRAY);
        all.push_back({"sheet", grey});
    }
    // A picture cut from a larger one: rows apart by more than its width.
    all.push_back({"part of a wider picture", noise({700, 520}, 0, 255, 17)(cv::Rect(13, 9, 640, 497))});
    return all;
}

// Returns -1 for a different size or type, so that a wrongly shaped result can't pass as 0
// differences. For pictures with several channels it counts differing channel values, not pixels,
// because countNonZero takes one channel only.
int Differing(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return -1;
    cv::Mat diff;
    cv::compare(a, b, diff, cv::CMP_NE);
    return cv::countNonZero(diff.reshape(1));
}

TEST(BlurredGrey, EqualsOpenCvsGreyThenGaussian) {
    for (const Picture& p : Pictures(4)) {
        cv::Mat grey, expected, ours;
        cv::cvtColor(p.pixels, grey, cv::COLOR_RGBA2GRAY);
        // With sigma 0 OpenCV derives it from the kernel size: 0.3 * ((5 - 1) * 0.5 - 1) + 0.8 =
        // 1.1. BlurredGrey has to match that value and its rounding.
        cv::GaussianBlur(grey, expected, cv::Size(5, 5), 0, 0);
        BlurredGrey(p.pixels, ours);
        EXPECT_EQ(Differing(ours, expected), 0) << p.name;
    }
}

TEST(BlurredGrey, RefusesOtherThanRgba) {
    cv::Mat out;
    EXPECT_THROW(BlurredGrey(cv::Mat(10, 10, CV_8UC3), out), std::invalid_argument);
    EXPECT_THROW(BlurredGrey(cv::Mat(10, 10, CV_8UC1), out), std::invalid_argument);
}

TEST(MeanThresholdInverted, EqualsOpenCvsAdaptiveThreshold) {
    struct Setting {
        int block, below;
    };
    // A pixel turns 255 when it is at most the mean of its block minus `below`: with a mean of 200
    // and 20 below, up to 180. A negative value lifts the limit above the mean, and -255 lifts it
    // to 255 or more, so every pixel turns 255.
    const std::vector<Setting> settings = {{61, 20}, {3, 20}, {11, 0}, {31, -5}, {101, 20}, {61, 255}, {61, -255}};
    for (const Picture& p : Pictures(1))
        for (const Setting& s : settings) {
            cv::Mat expected, ours;
            cv::adaptiveThreshold(p.pixels, expected, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                                  s.block, s.below);
            MeanThresholdInverted(p.pixels, s.block, s.below, ours);
            EXPECT_EQ(Differing(ours, expected), 0) << p.name << ", block " << s.block << ", below " << s.below;
        }
}

// Source and target are one picture here. The means must come from the original values, even where
// rows have already been overwritten.
TEST(MeanThresholdInverted, InPlaceAsIntoAnotherPicture) {
    for (const Picture& p : Pictures(1)) {
        cv::Mat apart, inPlace = p.pixels.clone();
        MeanThresholdInverted(p.pixels, 61, 20, apart);
        MeanThresholdInverted(inPlace, 61, 20, inPlace);
        EXPECT_EQ(Differing(inPlace, apart), 0) << p.name;
    }
}

TEST(MeanThresholdInverted, RefusesWhatItCannotMatch) {
    const cv::Mat grey(20, 20, CV_8UC1, cv::Scalar(100));
    cv::Mat out;
    // 1 and the even sizes are no valid blocks for OpenCV either, while 103 is refused only here;
    // 101, used above, still works. Likewise 255 is accepted for `below` and 256 is not.
    for (const int block : {1, 2, 60, 103})
        EXPECT_THROW(MeanThresholdInverted(grey, block, 20, out), std::invalid_argument) << "block " << block;
    EXPECT_THROW(MeanThresholdInverted(grey, 61, 256, out), std::invalid_argument);
    EXPECT_THROW(MeanThresholdInverted(cv::Mat(20, 20, CV_8UC4), 61, 20, out), std::invalid_argument);
}

TEST(ErodeSquare, EqualsOpenCvsErodeWithARectangle) {
    for (const Picture& p : Pictures(1))
        for (const int side : {1, 3, 5, 7}) {
            // The picture alone: OpenCV reads a part of a picture's surroundings.
            const cv::Mat alone = p.pixels.clone();
            cv::Mat expected;
            cv::erode(alone, expected, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)));
            cv::Mat ours = alone.clone();
            ErodeSquare(ours, side);
            EXPECT_EQ(Differing(ours, expected), 0) << p.name << ", side " << side;
        }
}

TEST(Erode, ErodesAsOpenCvDoesEvenAPartOfAPicture) {
    for (const Picture& p : Pictures(1))
        for (const float size : {0.0f, 1.0f, 2.0f, 2.5f, 4.0f}) {
            // The size is a radius that may be fractional: 2.5 gives side 6, an even square whose
            // anchor lies off the centre, and 0 gives side 1, which changes nothing.
            const int side = static_cast<int>(2 * size + 1);
            cv::Mat expected;
            cv::erode(p.pixels, expected, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)));
            cv::Mat ours = p.pixels.clone();
            // For a cut-out the erosion works on the shared pixels themselves, with the parent's
            // surroundings next to them. That changes the picture in the list, so it is put back
            // from `before` at the end of each round; otherwise the next size would start from an
            // eroded picture.
            if (p.pixels.isSubmatrix()) ours = p.pixels;  // shares the parent's pixels
            cv::Mat before = p.pixels.clone();
            Erode(ours, size);
            EXPECT_EQ(Differing(ours, expected), 0) << p.name << ", size " << size;
            if (p.pixels.isSubmatrix()) before.copyTo(p.pixels);
        }
}

// The whole binarisation as OpenCV's calls made it, painting into the same sheet.
void OpenCvBinarisation(cv::Mat& rgba) {
    cv::Mat work;
    cv::cvtColor(rgba, work, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(work, work, cv::Size(5, 5), 0, 0);
    cv::adaptiveThreshold(work, work, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 61, 20);
    // The inverted threshold has turned dark areas to 255, so eroding shrinks those areas and
    // removes thin strokes.
    cv::erode(work, work, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    std::vector<std::vector<cv::Point>> contours, kept;
    cv::findContours(work, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // Both sides must exceed 10, so 11x11 is the smallest box kept. What remains is filled on the
    // colour sheet with green and blue at 255, the values IsBubbleMarked looks for.
    for (auto& c : contours)
        if (cv::boundingRect(c).width > 10 && cv::boundingRect(c).height > 10) kept.push_back(c);
    if (!kept.empty()) cv::drawContours(rgba, kept, -1, cv::Scalar(0, 255, 255, 255), cv::FILLED);
}

TEST(vThres2, PaintsWhatOpenCvsCallsPaint) {
    for (const Picture& p : Pictures(4)) {
        cv::Mat expected = p.pixels.clone(), ours = p.pixels.clone(), reused;
        OpenCvBinarisation(expected);
        vThres2(ours, reused);
        EXPECT_EQ(Differing(ours, expected), 0) << p.name;
    }
}

TEST(CopyAndLowerWhite, EqualsACopyAndOpenCvsMin) {
    for (const Picture& p : Pictures(4)) {
        cv::Mat kept, lowered, expected;
        cv::min(p.pixels, cv::Scalar::all(254), expected);
        CopyAndLowerWhite(p.pixels, kept, lowered);
        EXPECT_EQ(Differing(kept, p.pixels), 0) << p.name;
        EXPECT_EQ(Differing(lowered, expected), 0) << p.name << ": alpha is lowered too";
    }
    // `alias` shares the sheet's pixels, so the kept copy would be the input itself. That must
    // throw instead of leaving the caller without an independent copy.
    cv::Mat sheet = testing::BlankSheet(), alias = sheet;
    cv::Mat other;
    EXPECT_THROW(CopyAndLowerWhite(sheet, alias, other), std::invalid_argument);
}

}  // namespace
}  // namespace zenvor::scan
