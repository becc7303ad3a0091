#include "text/decimal.h"

#include <fmt/format.h>

namespace zenvor::text {

std::string Fixed(double value, int decimals) {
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
