#pragma once
// Values placed in an address: a query value, a path segment, an in-page message.
#include <string>
#include <string_view>

namespace zenvor::text {

// Every byte but the unreserved A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex), so
// "&", "=", "#", "+", "/", a space or UTF-8 reach the other side exactly as they were.
std::string PercentEncode(std::string_view text);

}  // namespace zenvor::text
