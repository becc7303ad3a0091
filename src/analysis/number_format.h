#pragma once
// Numbers as the reports print them: fixed decimals with "." whatever the locale,
// halves rounded away from zero.
#include <optional>
#include <string>

namespace zenvor::analysis {

std::string Fixed(double value, int decimals);
// Fixed(value), or `none` when there is no value.
std::string FixedOr(const std::optional<double>& value, int decimals, const std::string& none);

}  // namespace zenvor::analysis
