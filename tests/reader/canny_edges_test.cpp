#include "scan/reader/canny_edges.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"

namespace zenvor::scan {
namespace {

cv::Mat Noise(cv::Size size, std::uint64_t seed, int blur) {
    cv::Mat grey(size, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
    if (blur > 1) cv::GaussianBlur(grey, grey, cv::Size(blur, blur), 0);
    return grey;
}

// Stripes of every width from one pixel, at every slope: equal magnitudes side by side
// and on both diagonals, where the thinning's ties decide.
cv::Mat Stripes(cv::Size size, double angle, int period) {
    cv::Mat grey(size, CV_8UC1);
    const double c = std::cos(angle), s = std::sin(angle);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const int t = static_cast<int>(std::floor(x * c + y * s));
            grey.at<uchar>(y, x) = ((t % period) + period) % period < period / 2 + 1 ? 30 : 220;
        }
    return grey;
}

cv::Mat Checkers(cv::Size size, int side) {
    cv::Mat grey(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) grey.at<uchar>(y, x) = ((x / side + y / side) % 2) ? 200 : 40;
    return grey;
}

// A simulated photo's grey at half size, as the mark search sees one.
cv::Mat PhotoHalf(const char* level, std::uint64_t seed) {
    std::mt19937_64 student(seed);
    const form::FilledForm filled = form::RandomForm(kLayouts[seed % 3], student);
    const cv::Mat rgba = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), filled,
                                                *form::PhotoSettingsForLevel(level), 1, seed)[0]
                             .rgba;
    cv::Mat grey, half;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    cv::resize(grey, half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(half, half, cv::Size(3, 3), 3);
    return half;
}

// Bit for bit the library's edges: pictures of every size down to one pixel, every kind
// of tie, thresholds in either order, at, below and above every magnitude.
TEST(CannyEdges, AreTheLibrarysEdges) {
    const struct {
        std::string name;
        cv::Mat picture;
    } pictures[] = {
        {"photo normal", PhotoHalf("normal", 1)},
        {"photo shake", PhotoHalf("shake", 2)},
        {"photo glare", PhotoHalf("glare", 3)},
        {"noise", Noise({97, 61}, 1, 0)},
        {"smooth noise", Noise({160, 120}, 2, 5)},
        {"very smooth noise", Noise({81, 81}, 3, 9)},
        {"one pixel", Noise({1, 1}, 4, 0)},
        {"one row", Noise({40, 1}, 5, 0)},
        {"one column", Noise({1, 40}, 6, 0)},
        {"two by two", Noise({2, 2}, 7, 0)},
        {"three by five", Noise({3, 5}, 8, 0)},
        {"flat", cv::Mat(30, 30, CV_8UC1, cv::Scalar(128))},
        {"checkers 1", Checkers({33, 31}, 1)},
        {"checkers 3", Checkers({64, 48}, 3)},
        {"stripes across", Stripes({50, 40}, 0, 4)},
        {"stripes down", Stripes({50, 40}, CV_PI / 2, 5)},
        {"stripes diagonal", Stripes({50, 40}, CV_PI / 4, 6)},
        {"stripes other diagonal", Stripes({50, 40}, -CV_PI / 4, 7)},
        {"stripes 22.5", Stripes({64, 64}, CV_PI / 8, 9)},
        {"stripes 67.5", Stripes({64, 64}, 3 * CV_PI / 8, 3)},
        {"stripes steep", Stripes({64, 64}, 1.3, 2)},
    };
    const struct {
        double low, high;
    } thresholds[] = {{100, 200}, {50, 100}, {50, 150}, {30, 90}, {200, 100}, {0, 0}, {100, 100}, {99.5, 200.7}, {1, 2000}};
    CannyBuffers kept;
    for (const auto& p : pictures)
        for (const auto& t : thresholds) {
            cv::Mat expected, ours, fresh;
            cv::Canny(p.picture, expected, t.low, t.high);
            CannyEdges(p.picture, ours, t.low, t.high, &kept);
            CannyEdges(p.picture, fresh, t.low, t.high);
            const std::string row = p.name + " at " + std::to_string(t.low) + "/" + std::to_string(t.high);
            ASSERT_EQ(ours.size(), expected.size()) << row;
            EXPECT_EQ(cv::countNonZero(ours != expected), 0) << row;
            EXPECT_EQ(cv::countNonZero(fresh != expected), 0) << row << ", fresh buffers";
        }
}

// A view of a larger picture is read as its own picture: its border is its own edge.
TEST(CannyEdges, ReadAViewAsItsOwnPicture) {
    const cv::Mat picture = Noise({120, 90}, 9, 3);
    const cv::Mat view = picture(cv::Rect(13, 17, 64, 40));
    cv::Mat expected, ours;
    cv::Canny(view.clone(), expected, 50, 100);
    CannyEdges(view, ours, 50, 100);
    EXPECT_EQ(cv::countNonZero(ours != expected), 0);
}

}  // namespace
}  // namespace zenvor::scan
