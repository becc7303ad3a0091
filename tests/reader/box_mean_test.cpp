/*
 * Holds BoxMean to the results of cv::blur, with no tolerance. Pictures() supplies the inputs,
 * Blurred() the expected output, and FirstDifference() names the first pixel that disagrees. The
 * tests vary the picture, side and border, then the sum under the box, and last the range of rows
 * to be written.
 */
#include "scan/reader/box_mean.h"

#include <gtest/gtest.h>

#include <string>

#include <opencv2/imgproc.hpp>

namespace zenvor::scan {
namespace {

// Whatever is not Zero maps to the reflected border, so a third border kind would need its own
// case here.
int OpenCvBorder(BoxBorder border) {
    return border == BoxBorder::Zero ? cv::BORDER_CONSTANT : cv::BORDER_REFLECT_101;
}

// A view is filtered as a picture of its own, not reaching into the picture around it.
cv::Mat Blurred(const cv::Mat& src, int side, BoxBorder border) {
    cv::Mat out;
    cv::blur(src, out, cv::Size(side, side), cv::Point(-1, -1), OpenCvBorder(border) | cv::BORDER_ISOLATED);
    return out;
}

// The first pixel where two pictures differ, or "" when none does.
std::string FirstDifference(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return "size or type";
    for (int y = 0; y < a.rows; ++y)
        for (int x = 0; x < a.cols; ++x)
            if (a.at<uchar>(y, x) != b.at<uchar>(y, x))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                       std::to_string(a.at<uchar>(y, x)) + " against " + std::to_string(b.at<uchar>(y, x));
    return "";
}

struct Picture {
    const char* name;
    cv::Mat pixels;
};

// The fixed seed gives the same pixels on each call. The noise must stay first, because the test
// of partial rows takes it by index 0.
std::vector<Picture> Pictures() {
    cv::RNG rng(19);
    cv::Mat noise(497, 640, CV_8UC1), sparse(120, 90, CV_8UC1, cv::Scalar(0)), ramp(60, 256, CV_8UC1);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    for (int i = 0; i < 400; ++i) sparse.at<uchar>(rng.uniform(0, 120), rng.uniform(0, 90)) = 255;
    // The & 255 wraps the ramp and so gives it sharp drops: at y = 1, x = 252 holds 255 and x =
    // 253 holds 0.
    for (int y = 0; y < ramp.rows; ++y)
        for (int x = 0; x < ramp.cols; ++x) ramp.at<uchar>(y, x) = static_cast<uchar>((x + 3 * y) & 255);
    cv::Mat bars(50, 70, CV_8UC1, cv::Scalar(240));
    for (int x = 0; x < bars.cols; x += 4) bars.col(x).setTo(0);
    // (Two columns and two rows, not one: on a picture one pixel wide or high the library
    // leaves that side's zero border out.)
    cv::Mat tiny(3, 5, CV_8UC1), column(41, 2, CV_8UC1), line(2, 37, CV_8UC1);
    rng.fill(tiny, cv::RNG::UNIFORM, 0, 256);
    rng.fill(column, cv::RNG::UNIFORM, 0, 256);
    rng.fill(line, cv::RNG::UNIFORM, 0, 256);
    cv::Mat part = noise(cv::Rect(13, 7, 301, 205));  // a view: rows not contiguous
    return {{"noise 640x497", noise},
            {"white", cv::Mat(40, 33, CV_8UC1, cv::Scalar(255))},
            {"black", cv::Mat(33, 40, CV_8UC1, cv::Scalar(0))},
            {"sparse dots", sparse},
            {"ramp", ramp},
            {"bars", bars},
            {"3x5, smaller than the box", tiny},
            {"two columns", column},
            {"two rows", line},
            {"a view into a larger picture", part}};
}

TEST(BoxMean, EqualsTheLibrarysBoxFilterOnEveryPixel) {
    // Side 61 reaches 30 pixels each way, far past the smallest pictures, so a reflection has to
    // fold back several times.
    for (const Picture& picture : Pictures())
        for (const int side : {1, 3, 5, 13, 17, 21, 31, 61})
            for (const BoxBorder border : {BoxBorder::Reflect101, BoxBorder::Zero}) {
                cv::Mat ours;
                BoxMean(picture.pixels, ours, side, border);
                EXPECT_EQ(FirstDifference(ours, Blurred(picture.pixels, side, border)), "")
                    << picture.name << ", side " << side
                    << (border == BoxBorder::Zero ? ", zero border" : ", reflected border");
            }
}

// Every sum a box of the registration's sides can hold, each on a tile of its own whose
// middle pixel's box is the tile: the rounding agrees with the library's for all of them.
TEST(BoxMean, RoundsEverySumAsTheLibraryDoes) {
    for (const int side : {3, 13, 17, 21, 31}) {
        // Sums run from 0 to 255 * area, hence the + 1. Side 3 has 9 pixels and 2296 sums, split
        // into pictures of 2048 and 248 tiles, which bounds the width of each.
        const int area = side * side, sums = 255 * area + 1, perPicture = 2048;
        for (int first = 0; first < sums; first += perPicture) {
            const int tiles = std::min(perPicture, sums - first);
            cv::Mat picture(side, tiles * side, CV_8UC1, cv::Scalar(0));
            for (int t = 0; t < tiles; ++t) {
                // The sum is laid down as full 255s and one remainder: 600 becomes 255, 255 and
                // 90, and the rest of the tile stays 0.
                int left = first + t;
                for (int i = 0; i < area && left > 0; ++i, left -= 255)
                    picture.at<uchar>(i / side, t * side + i % side) = static_cast<uchar>(std::min(left, 255));
            }
            cv::Mat ours;
            BoxMean(picture, ours, side, BoxBorder::Zero);
            const cv::Mat theirs = Blurred(picture, side, BoxBorder::Zero);
            for (int t = 0; t < tiles; ++t) {
                // The box around this pixel is exactly tile t, so neither the neighbouring tiles
                // nor the border enter its sum.
                const int x = t * side + side / 2;
                ASSERT_EQ(ours.at<uchar>(side / 2, x), theirs.at<uchar>(side / 2, x))
                    << "side " << side << ", sum " << first + t;
            }
        }
    }
}

TEST(BoxMean, WritesOnlyTheRowsAskedForAndThoseAsTheWholeFilterDoes) {
    const cv::Mat noise = Pictures()[0].pixels;
    const cv::Mat whole = Blurred(noise, 21, BoxBorder::Zero);
    // The bottom row is exclusive, a negative bottom means down to the last row, and both ends are
    // clipped to the 497 rows: {490, 900} writes rows 490 to 496.
    struct Case {
        BoxRows rows;
        int top, bottom;  // rows expected written
    } cases[] = {{{0, 1}, 0, 1}, {{100, 300}, 100, 300}, {{480, -1}, 480, 497}, {{-5, 12}, 0, 12}, {{490, 900}, 490, 497}};
    for (const Case& c : cases) {
        cv::Mat ours(noise.size(), CV_8UC1, cv::Scalar(7));
        BoxMean(noise, ours, 21, BoxBorder::Zero, c.rows);
        const cv::Rect written(0, c.top, noise.cols, c.bottom - c.top);
        EXPECT_EQ(FirstDifference(ours(written), whole(written)), "") << "rows " << c.rows.top << " to " << c.rows.bottom;
        // The requested rows are set back to 7 first, as they hold means by now; whatever still
        // differs from 7 was written outside the range.
        cv::Mat untouched = ours.clone();
        untouched(written).setTo(7);
        EXPECT_EQ(cv::countNonZero(untouched != 7), 0) << "rows " << c.rows.top << " to " << c.rows.bottom;
    }
}

}  // namespace
}  // namespace zenvor::scan
