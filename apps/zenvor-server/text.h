#pragma once
// Small text conversions shared by the handlers.
#include <optional>
#include <string>
#include <string_view>

namespace zenvor::server {

// Safe inside HTML text and double- or single-quoted attributes.
std::string htmlEscape(std::string_view text);
// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX.
std::string percentEncode(std::string_view text);

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or
// code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

// A count as the app sends it: decimal digits only, no sign, no blanks.
std::optional<int> parseCount(std::string_view text);
// A decimal as the app formats it; the separator follows the device, "." or ",".
std::optional<double> parseDecimal(std::string_view text);
// Fixed-point with two decimals and a "." separator.
std::string fixed2(double value);
std::string trim(std::string_view text);

}  // namespace zenvor::server
