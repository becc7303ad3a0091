// Query building: keys and values are percent-encoded so that a value holding "&", "#",
// "=", "+" or a space reaches the server exactly as it was.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "text/percent.h"

namespace zenvor {

std::string withQuery(std::string base,
                      const std::vector<std::pair<std::string, std::string>>& query) {
    if (query.empty()) return base;
    // A base that already has a query gets "&"; one ending in "?" or "&" needs nothing.
    std::string_view separator = base.find('?') == std::string::npos ? "?" : "&";
    if (!base.empty() && (base.back() == '?' || base.back() == '&')) separator = "";
    for (const auto& [key, value] : query) {
        base += separator;
        base += text::PercentEncode(key);
        base += '=';
        base += text::PercentEncode(value);
        separator = "&";
    }
    return base;
}

}  // namespace zenvor
