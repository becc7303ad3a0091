#include "analysis/number_format.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace zenvor::analysis {
namespace {

// Rounds to `decimals` places with halves away from zero, as a teacher rounds (12.5 %
// is 13 %). The scaled value is first cut to 9 places, so that a half which binary
// cannot hold exactly (0.125 * 100, 1.005 * 100) still counts as a half.
double RoundHalfUp(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(value * scale * 1e9) / 1e9;
    return std::round(scaled) / scale;
}

}  // namespace

std::string Fixed(double value, int decimals) {
    if (std::isfinite(value) && std::fabs(value) < 1e15) value = RoundHalfUp(value, decimals);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // -0.000 reads as a sign where there is none.
    if (value == 0) value = 0;
    out << std::fixed << std::setprecision(decimals) << value;
    std::string text = out.str();
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
        text.erase(0, 1);
    return text;
}

std::string FixedOr(const std::optional<double>& value, int decimals, const std::string& none) {
    return value ? Fixed(*value, decimals) : none;
}

}  // namespace zenvor::analysis
