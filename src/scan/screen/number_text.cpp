/*
 * Formats a double by splitting its shortest round-trip form into digits and a decimal exponent,
 * then laying these out in fixed or scientific notation. Not-a-number, infinities and zero are
 * answered before the split, and the sign is put back at the end.
 */
#include "scan/screen/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zenvor::scan {
namespace {

// Shortest round-trip digits (no dot) and the decimal exponent of the first one.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits ShortestDigits(double magnitude) {
    char buffer[64];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    Digits d;
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return d;
}

std::string Fixed(const Digits& d) {
    // 0.0045 is "45" with exponent -3, so point is -2 and two zeros follow "0."; 1500 is "15" with
    // point 4 and gains two zeros.
    const int point = d.exponent + 1;  // digits before the decimal point
    if (point <= 0) return "0." + std::string(static_cast<size_t>(-point), '0') + d.digits;
    if (point >= static_cast<int>(d.digits.size()))
        return d.digits + std::string(static_cast<size_t>(point) - d.digits.size(), '0');
    return d.digits.substr(0, static_cast<size_t>(point)) + "." +
           d.digits.substr(static_cast<size_t>(point));
}

std::string Scientific(const Digits& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    const int magnitude = std::abs(d.exponent);
    text += d.exponent < 0 ? "E-" : "E+";
    // The exponent has at least two digits.
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
}

}  // namespace

std::string ShortestDoubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const std::string sign = std::signbit(value) ? "-" : "";
    // Negative zero keeps its sign and gives "-0".
    if (value == 0) return sign + "0";
    const Digits d = ShortestDigits(std::fabs(value));
    const bool fixed = d.exponent > -5 && d.exponent < 15;
    return sign + (fixed ? Fixed(d) : Scientific(d));
}

}  // namespace zenvor::scan
