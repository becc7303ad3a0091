#pragma once
// Reading in-page messages (zenvor://PATH?ARG=VALUE&..., names and values
// percent-encoded) and telling which site a page belongs to. Shared by every web
// view implementation, so that all of them read messages alike.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "platform/webview.h"

namespace zenvor {

inline constexpr std::string_view kInPageMessageScheme = "zenvor:";

// "zenvor://PATH?..." or "zenvor:PATH?...", the scheme in any letter case. The
// second form keeps PATH's letter case through URL types that fold the host part
// of "//PATH" to lower case, as Qt's does.
inline bool IsInPageMessage(std::string_view url) {
    if (url.size() < kInPageMessageScheme.size()) return false;
    for (std::size_t i = 0; i < kInPageMessageScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kInPageMessageScheme[i]) return false;
    }
    return true;
}

// %XX decoded once; a "%" not followed by two hexadecimal digits stays as it is.
// "+" is a plus, as RFC 3986 has it.
inline std::string PercentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The message of a zenvor: address, or nothing for any other address. The path
// keeps its letter case; a trailing "/" is dropped. Of an argument given twice the
// first counts; a fragment is ignored.
inline std::optional<WebMessage> ParseInPageMessage(std::string_view url, std::string pageUrl) {
    if (!IsInPageMessage(url)) return std::nullopt;
    std::string_view rest = url.substr(kInPageMessageScheme.size());
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    else if (rest.substr(0, 1) == "/") return std::nullopt;  // neither form
    rest = rest.substr(0, rest.find('#'));
    const std::size_t q = rest.find('?');
    std::string_view path = rest.substr(0, q);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    WebMessage message;
    message.path = PercentDecode(path);
    message.pageUrl = std::move(pageUrl);
    if (q == std::string_view::npos) return message;
    std::string_view query = rest.substr(q + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            std::string name = PercentDecode(pair.substr(0, eq));
            std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
            message.arguments.emplace(std::move(name), std::move(value));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return message;
}

// "scheme://host:port" of an http or https address, lower case, the default port
// written out; empty for any other address (data:, file:, about:blank, junk).
inline std::string UrlOrigin(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return {};
    const std::string scheme = lower(url.substr(0, sep));
    std::string defaultPort;
    if (scheme == "http") defaultPort = "80";
    else if (scheme == "https") defaultPort = "443";
    else return {};
    std::string_view authority = url.substr(sep + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string port;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = std::string(authority.substr(colon + 1));
    }
    if (host.empty()) return {};
    if (port.empty()) port = defaultPort;
    if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return {};
    return scheme + "://" + lower(host) + ":" + port;
}

// Whether both addresses are on one http(s) site (scheme, host and port).
inline bool SameOrigin(std::string_view a, std::string_view b) {
    const std::string origin = UrlOrigin(a);
    return !origin.empty() && origin == UrlOrigin(b);
}

}  // namespace zenvor
