/*
 * Turns the texts typed for the calibration grid into numbers and draws the resulting circles on a
 * picture. ReadCalibrationGrid sends the texts through ParseInteger and ParseNumber, which accept
 * a text only when the whole of it is a number, and keeps a default where one is refused.
 * DrawCalibrationGrid takes the grid as it comes, so limits on counts, radius and centre positions
 * are applied there and not while reading.
 */
#include "contour_reader/calibration_grid.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace zenvor::contour {
namespace {

const cv::Scalar kCircleColour(0, 0, 255, 255);
// Centres farther out are not drawn, so they always fit in an int.
constexpr double kFarthestCentre = 1e9;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes no leading "+".
std::string_view DropPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" keeps its plus so that from_chars refuses it instead of reading
    // -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

// Whether a ring of `radius` around (x, y) crosses the picture's pixels.
bool RingTouches(const cv::Mat& picture, double x, double y, double radius) {
    const double right = picture.cols - 1, bottom = picture.rows - 1;
    // (nx, ny) leads to the picture's nearest point, (fx, fy) to its farthest corner; the ring
    // crosses the pixels when its radius lies between the two distances, give or take a pixel. In
    // a 100 x 100 picture a centre at (50, 50) is about 71 from the farthest corner, so radius 200
    // encircles everything and is skipped.
    const double nx = std::clamp(x, 0.0, right) - x, ny = std::clamp(y, 0.0, bottom) - y;
    const double fx = std::max(std::abs(x), std::abs(right - x));
    const double fy = std::max(std::abs(y), std::abs(bottom - y));
    return std::hypot(nx, ny) <= radius + 1 && std::hypot(fx, fy) >= radius - 1;
}

}  // namespace

std::optional<int> ParseInteger(std::string_view text) {
    text = DropPlus(Trim(text));
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The check on `end` refuses text with a tail: "12.5" stops at the dot and gives nullopt, not
    // 12. A value too large for an int comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

NumberFormat ProcessNumberFormat() {
    const std::lconv* conventions = std::localeconv();
    NumberFormat format;
    // A decimal mark longer than one char does not fit in the format, so "." stays.
    if (conventions != nullptr && conventions->decimal_point != nullptr && conventions->decimal_point[0] != '\0' &&
        conventions->decimal_point[1] == '\0')
        format.decimalPoint = conventions->decimal_point[0];
    return format;
}

std::optional<double> ParseNumber(std::string_view text, NumberFormat format) {
    std::string normal(DropPlus(Trim(text)));
    // from_chars reads only "."; a "." in a comma format is some other mark.
    if (format.decimalPoint != '.') {
        if (normal.find('.') != std::string::npos) return std::nullopt;
        // With a comma format "3,5" is read as 3.5, while "1,2,3" turns into "1.2.3" and fails the
        // end check below.
        std::replace(normal.begin(), normal.end(), format.decimalPoint, '.');
    }
    double value = 0;
    const char* first = normal.data();
    const char* last = first + normal.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", hence the test for a finite value.
    if (normal.empty() || error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

CalibrationGrid ReadCalibrationGrid(const CalibrationTexts& texts, NumberFormat format) {
    CalibrationGrid grid;
    grid.secenek = ParseInteger(texts.secenek).value_or(2);
    grid.soru = ParseInteger(texts.soru).value_or(2);
    grid.yuvarlak = ParseInteger(texts.yuvarlak).value_or(2);
    const auto xa = ParseNumber(texts.x_aralik, format), ya = ParseNumber(texts.y_aralik, format);
    if (xa && ya) {
        grid.x_aralik = *xa;
        grid.y_aralik = *ya;
    }
    const auto x = ParseNumber(texts.inpx, format), y = ParseNumber(texts.inpy, format);
    if (x && y) {
        grid.inpx = *x;
        grid.inpy = *y;
    }
    return grid;
}

void DrawCalibrationGrid(cv::Mat& picture, const CalibrationGrid& grid) {
    if (picture.empty() || grid.yuvarlak < 0) return;
    // Only the upper end needs a limit: a count of zero or less never enters the loop.
    const int questions = std::min(grid.soru, kMaxGridCount);
    const int options = std::min(grid.secenek, kMaxGridCount);
    for (int i = 0; i < questions; ++i) {
        for (int j = 0; j < options; ++j) {
            const double x = std::trunc(grid.inpx + grid.x_aralik * i);
            const double y = std::trunc(grid.inpy + grid.y_aralik * j);
            // These tests come before the casts because converting a double that does not fit in
            // an int is undefined. Finite inputs can still multiply to infinity.
            if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kFarthestCentre ||
                std::abs(y) > kFarthestCentre || !RingTouches(picture, x, y, grid.yuvarlak))
                continue;
            cv::circle(picture, cv::Point(static_cast<int>(x), static_cast<int>(y)), grid.yuvarlak,
                       kCircleColour, 1);
        }
    }
}

}  // namespace zenvor::contour
