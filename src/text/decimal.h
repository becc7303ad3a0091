#pragma once
// Numbers as people and servers read them: fixed decimals, halves rounded away from
// zero as a teacher rounds (12.5 % is 13 %), always "." as the separator whatever the
// process locale, and no "-0.00" for a value that rounds to 0.
#include <optional>
#include <string>

namespace zenvor::text {

// 0.3077, 2 -> "0.31"; 2.675, 2 -> "2.68"; -0.196, 3 -> "-0.196"; -0.0001, 2 -> "0.00".
// A value that is not finite is written "nan", "inf" or "-inf".
std::string Fixed(double value, int decimals);
// Fixed(value, decimals), or `none` when there is no value.
std::string FixedOr(const std::optional<double>& value, int decimals, const std::string& none);
// Fixed(value, 2): the net and the score as the servers take them and the screens show
// them. 12 -> "12.00", 50.0/3 -> "16.67".
std::string TwoDecimals(double value);

}  // namespace zenvor::text
