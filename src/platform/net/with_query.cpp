// Query building: keys and values are percent-encoded so that a value holding "&", "#",
// "=", "+" or a space reaches the server exactly as it was.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace zenvor {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

void appendEncoded(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

}  // namespace

std::string withQuery(std::string base,
                      const std::vector<std::pair<std::string, std::string>>& query) {
    if (query.empty()) return base;
    // A base that already has a query gets "&"; one ending in "?" or "&" needs nothing.
    std::string_view separator = base.find('?') == std::string::npos ? "?" : "&";
    if (!base.empty() && (base.back() == '?' || base.back() == '&')) separator = "";
    for (const auto& [key, value] : query) {
        base += separator;
        appendEncoded(base, key);
        base += '=';
        appendEncoded(base, value);
        separator = "&";
    }
    return base;
}

}  // namespace zenvor
