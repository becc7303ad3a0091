/*
 * Stands between the raw request and the route handlers: it screens values, reads fields, cookies
 * and the client's address, and writes replies with their content type. A handler wrapped by
 * checked runs only after acceptValues has passed every parameter and multipart part; otherwise
 * the refusal is already in the response. Forwarded headers count only when the connection's peer
 * is a listed proxy.
 */
#include "http_util.h"

#include "text.h"

namespace zenvor::server {

bool acceptValues(const http::Request& req, http::Response& res) {
    auto refused = [&res](const std::string& value) {
        // Length is tested before encoding, so a value that is both too long and malformed gets
        // 413, not 400.
        if (value.size() > kMaxFieldBytes) {
            replyText(res, "İstekteki bir değer çok uzun.", 413);
            return true;
        }
        if (!isValidUtf8(value)) {
            replyText(res, "İstekteki bir değer geçerli UTF-8 metni değil.", 400);
            return true;
        }
        return false;
    };
    for (const auto& [name, value] : req.params)
        if (refused(name) || refused(value)) return false;
    for (const auto& [name, part] : req.files)
        if (refused(name) || refused(part.content)) return false;
    return true;
}

http::Handler checked(http::Handler handler) {
    return [handler = std::move(handler)](const http::Request& req, http::Response& res) {
        if (acceptValues(req, res)) handler(req, res);
    };
}

std::string exactRoute(std::string_view path) {
    std::string out;
    for (char c : path) {
        // Turns "/login.php" into "/login\.php"; unescaped, the dot would match any character
        // there.
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::string> formField(const http::Request& req, const std::string& name) {
    // A multipart part wins over a parameter of the same name. A field sent empty gives an empty
    // string, not nullopt.
    if (req.has_file(name)) return req.get_file_value(name).content;
    if (req.has_param(name)) return req.get_param_value(name);
    return std::nullopt;
}

std::string clientAddress(const http::Request& req, const std::vector<std::string>& trustedProxies) {
    for (const std::string& proxy : trustedProxies)
        if (req.remote_addr == proxy) {
            // A listed proxy that sends no X-Real-IP falls through to its own address.
            std::string forwarded = req.get_header_value("X-Real-IP");
            if (!forwarded.empty()) return forwarded;
        }
    return req.remote_addr;
}

std::string queryValue(const http::Request& req, const std::string& name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

std::string cookieValue(const http::Request& req, std::string_view name) {
    std::string header = req.get_header_value("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        auto end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // Only the first '=' splits the pair: for "a=1; sid=x=y" the name "sid" gives "x=y". The
        // first of several cookies with the same name wins.
        auto eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
    }
    return {};
}

bool CookiePolicy::secure(const http::Request& req) const {
    if (publicHttps) return true;
    // The list is dereferenced unless publicHttps is set, so trustedProxies must then point to a
    // live list.
    for (const std::string& proxy : *trustedProxies)
        if (req.remote_addr == proxy) return req.get_header_value("X-Forwarded-Proto") == "https";
    return false;
}

void replyJson(http::Response& res, const Json& body) {
    // Whatever a store made before its input was checked holds, the reply is
    // still JSON: a byte that is not UTF-8 becomes U+FFFD instead of an exception.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

void replyHtml(http::Response& res, const std::string& page) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(page, "text/html; charset=utf-8");
}

void replyText(http::Response& res, const std::string& text, int status) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace zenvor::server
