#pragma once
// Text from outside (names, messages, sheet contents) placed in an HTML or XML page.
#include <string>
#include <string_view>

namespace zenvor::text {

// Safe inside element text and inside double- or single-quoted attribute values, of
// HTML and XML alike: & < > " ' become entities; every other byte stays.
std::string EscapeHtml(std::string_view text);

}  // namespace zenvor::text
