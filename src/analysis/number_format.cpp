#include "analysis/number_format.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace zenvor::analysis {

std::string Fixed(double value, int decimals) {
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
