#pragma once
// Request text made safe for a log line: whatever a client puts in a path, the
// log keeps one line per request and no terminal control reaches a reader.
#include <string>
#include <string_view>

namespace zenvor::server {

// Control characters (C0, DEL and the C1 range), backslashes and bytes that are
// not UTF-8 become \xNN (a backslash \\); other text stays as it is.
std::string logSafe(std::string_view text);

}  // namespace zenvor::server
