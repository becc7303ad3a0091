#pragma once
// Reading requests and writing replies the way every handler of this server does.
#include "http/router.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor::server {

// The app reads replies by position, so member order is part of the format.
using Json = nlohmann::ordered_json;

// The longest query value or form field the protocol needs: a token, a code, an
// answer string of a few hundred questions.
inline constexpr std::size_t kMaxFieldBytes = 4 * 1024;

// Checks every value of the request before a handler reads it: none longer than
// kMaxFieldBytes (413) and all UTF-8 text (400), so that nothing stored can later
// break a reply. False when it has answered the request.
bool acceptValues(const http::Request& req, http::Response& res);
// The handler behind acceptValues, for routes whose values come in the body.
http::Handler checked(http::Handler handler);

// A regular expression that matches exactly `path` (httplib routes are regexes).
std::string exactRoute(std::string_view path);

// A form field sent as a multipart part, or else as a URL-encoded field or query value.
std::optional<std::string> formField(const http::Request& req, const std::string& name);
// A query value; empty when absent.
std::string queryValue(const http::Request& req, const std::string& name);
// The value of one cookie of the request; empty when absent.
std::string cookieValue(const http::Request& req, std::string_view name);

// The client's address: the connection's peer, or for a peer in
// `trustedProxies` the address that proxy put in "X-Real-IP".
std::string clientAddress(const http::Request& req, const std::vector<std::string>& trustedProxies);

// Whether a cookie set on this reply must carry Secure: always when the server's
// public address is https, else when a trusted proxy says the client came over TLS.
struct CookiePolicy {
    bool publicHttps = false;                        // the --public-url is https://
    const std::vector<std::string>* trustedProxies;  // whose "X-Forwarded-Proto" is believed
    bool secure(const http::Request& req) const;
};

void replyJson(http::Response& res, const Json& body);
void replyHtml(http::Response& res, const std::string& page);
void replyText(http::Response& res, const std::string& text, int status = 200);

}  // namespace zenvor::server
