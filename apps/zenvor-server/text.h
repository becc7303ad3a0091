#pragma once
// Small text checks and readers shared by the handlers; the writers (escaping,
// percent-encoding, fixed decimals) are the project's text module (src/text).
#include <optional>
#include <string>
#include <string_view>

namespace zenvor::server {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or
// code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

// A count as the app sends it: decimal digits only, no sign, no blanks.
std::optional<int> parseCount(std::string_view text);
// A decimal as the app formats it; the separator follows the device, "." or ",".
std::optional<double> parseDecimal(std::string_view text);
std::string trim(std::string_view text);

}  // namespace zenvor::server
