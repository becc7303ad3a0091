#include "text/decimal.h"

#include <cmath>

#include <fmt/format.h>

namespace zenvor::text {
namespace {

// Rounds to `decimals` places with halves away from zero. The scaled value is first
// cut to 9 places, so that a half which binary cannot hold exactly (0.125 * 100,
// 1.005 * 100, 2.675 * 100) still counts as a half.
double RoundHalfUp(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(value * scale * 1e9) / 1e9;
    return std::round(scaled) / scale;
}

}  // namespace

std::string Fixed(double value, int decimals) {
    // Beyond 1e15 the cut to 9 places would overflow what a double holds exactly.
    if (std::isfinite(value) && std::fabs(value) < 1e15) value = RoundHalfUp(value, decimals);
    // fmt never consults the locale unless asked (printf and streams do).
    std::string out = fmt::format("{:.{}f}", value, decimals);
    // A sign before nothing but zeros reads as a loss where there is none.
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

std::string FixedOr(const std::optional<double>& value, int decimals, const std::string& none) {
    return value ? Fixed(*value, decimals) : none;
}

std::string TwoDecimals(double value) { return Fixed(value, 2); }

}  // namespace zenvor::text
