#pragma once
// Which other sites may use this server from a browser: the origins of the web
// application when another host serves it. They may read the interface's replies
// (CORS), frame the sign-in pages, and receive the pages' in-page messages.
// Everything else is same-origin only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor::server {

// "scheme://host[:port]" in lower case, http or https, no path; empty for any other text.
std::optional<std::string> normaliseOrigin(std::string_view text);

struct CorsReply {
    int status = 204;                                  // a preflight's answer
    std::vector<std::pair<std::string, std::string>> headers;
};

class WebPolicy {
public:
    // Throws std::invalid_argument naming the first origin that is not one.
    explicit WebPolicy(const std::vector<std::string>& appOrigins = {});

    const std::vector<std::string>& appOrigins() const { return origins_; }
    bool allows(std::string_view origin) const;

    // Headers for an ordinary reply to a request carrying `origin` (may be empty).
    std::vector<std::pair<std::string, std::string>> corsHeaders(std::string_view origin) const;
    // The answer to an OPTIONS request: a preflight from an allowed origin is
    // granted GET and POST; anything else is refused (403) without CORS headers.
    CorsReply preflight(std::string_view origin, std::string_view requestedMethod) const;

    // Content-Security-Policy of a page: framed by its own site and the app origins.
    std::string frameAncestors() const;
    // X-Frame-Options says the same where it can: only with no app origins, since
    // it cannot name another site.
    std::optional<std::string> frameOptions() const;

    // A form posted from a browser page: its Origin (or, lacking that, its
    // "Sec-Fetch-Site") must be this server's own site, named by `host` (the Host
    // header), or an app origin. A request with neither header comes from no page.
    bool acceptsFormPost(std::string_view origin, std::string_view fetchSite, std::string_view host) const;

private:
    std::vector<std::string> origins_;
};

}  // namespace zenvor::server
