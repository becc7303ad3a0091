#pragma once
// The calibration grid: circles drawn over the corrected picture at an origin,
// spacing, radius and counts that the user types in.
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

namespace zenvor::contour {

// The texts of the grid's input fields, as typed.
struct CalibrationTexts {
    std::string inpx, inpy;          // origin
    std::string x_aralik, y_aralik;  // spacing
    std::string soru;                // number of questions
    std::string secenek;             // number of options
    std::string yuvarlak;            // circle radius
};

struct CalibrationGrid {
    double inpx = 10, inpy = 10;          // centre of the first circle
    double x_aralik = 10, y_aralik = 10;  // from one question (x) / option (y) to the next
    int soru = 2;                         // questions, along x
    int secenek = 2;                      // options, along y
    int yuvarlak = 2;                     // radius in pixels
};

// The device's number format, as far as the fields need it.
struct NumberFormat {
    char decimalPoint = '.';  // "," in Turkish and most other European formats
};

// The process locale's format (LC_NUMERIC): the desktop shell takes it from the
// user's environment at start-up, tools and tests run in the "C" locale.
NumberFormat ProcessNumberFormat();

// A whole number in 32 bits, blanks around it and a sign allowed; nullopt otherwise.
std::optional<int> ParseInteger(std::string_view text);
// A finite number written with the format's decimal mark (the other mark makes it
// no number), blanks around it, a sign and an exponent allowed; nullopt otherwise.
std::optional<double> ParseNumber(std::string_view text, NumberFormat format);

// Each count and the radius fall back to 2 on its own; the spacing pair and the
// origin pair fall back to 10, 10 when either of the two is not a number.
CalibrationGrid ReadCalibrationGrid(const CalibrationTexts& texts, NumberFormat format);

// The most questions or options drawn: the picture holds far fewer circles, and
// a mistyped count must not hold the screen for minutes.
inline constexpr int kMaxGridCount = 500;

// Draws the circles, thickness 1, in (0, 0, 255, 255), centred at
// (trunc(inpx + x_aralik * i), trunc(inpy + y_aralik * j)). Circles that cannot
// touch the picture are skipped, and a negative radius draws none.
void DrawCalibrationGrid(cv::Mat& picture, const CalibrationGrid& grid);

}  // namespace zenvor::contour
