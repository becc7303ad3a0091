/*
 * Decides which web origins may read replies, frame the pages and post forms. The constructor
 * stores the configured origins in normalised form, and the other methods only read that list.
 * Comparison is by exact text, which works because normaliseOrigin writes an origin as browsers
 * send it. With an empty list there are no CORS headers and framing is left to the own site.
 */
#include "web_policy.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zenvor::server {

namespace {

// The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F may be.
bool hostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// The authority part of an origin (host[:port]), for comparing with a Host header.
std::string_view authorityOf(std::string_view origin) {
    const auto at = origin.find("://");
    return at == std::string_view::npos ? std::string_view() : origin.substr(at + 3);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Gives lower case, no trailing slash and no default port. A path, user name or blank is refused,
// since its characters fit neither host nor port.
std::optional<std::string> normaliseOrigin(std::string_view text) {
    std::string t = lower(text);
    if (t.ends_with('/')) t.pop_back();
    std::string scheme;
    if (t.starts_with("http://")) scheme = "http";
    else if (t.starts_with("https://")) scheme = "https";
    else return std::nullopt;
    std::string_view rest = std::string_view(t).substr(scheme.size() + 3);
    std::string_view host = rest, port;
    if (rest.starts_with('[')) {  // an IPv6 literal
        const auto close = rest.find(']');
        // The shortest literal let through is "[::]", with the bracket at 3. Only the characters
        // are checked, not the structure of the address.
        if (close == std::string_view::npos || close < 3) return std::nullopt;
        host = rest.substr(0, close + 1);
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
        port = rest.empty() ? std::string_view() : rest.substr(1);
    } else {
        const auto colon = rest.find(':');
        host = rest.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), hostChar)) return std::nullopt;
    }
    // The second condition catches a colon with no port after it. For IPv6, rest has been cut past
    // the bracket, so the colons of the address do not count.
    if (!port.empty() || rest.find(':') != std::string_view::npos) {
        // Five digits at most, so stoi below cannot overflow.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            return std::nullopt;
        const int n = std::stoi(std::string(port));
        if (n < 1 || n > 65535) return std::nullopt;
        // Browsers leave the scheme's own port out of an Origin.
        if ((scheme == "http" && n == 80) || (scheme == "https" && n == 443)) port = {};
    }
    std::string out = scheme + "://" + std::string(host);
    // Going through a number drops leading zeros: "08080" is written as "8080".
    if (!port.empty()) out += ":" + std::to_string(std::stoi(std::string(port)));
    return out;
}

WebPolicy::WebPolicy(const std::vector<std::string>& appOrigins) {
    for (const std::string& o : appOrigins) {
        auto n = normaliseOrigin(o);
        if (!n) throw std::invalid_argument("not an origin (scheme://host[:port]): " + o);
        // Compared after normalising, so two spellings of one origin are kept once.
        if (std::find(origins_.begin(), origins_.end(), *n) == origins_.end()) origins_.push_back(*n);
    }
}

// The Origin "null", which browsers send for sandboxed frames, matches nothing, as stored entries
// start with http or https.
bool WebPolicy::allows(std::string_view origin) const {
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::vector<std::pair<std::string, std::string>> WebPolicy::corsHeaders(std::string_view origin) const {
    if (origins_.empty()) return {};
    // The answer differs by Origin, so a cache must keep them apart.
    std::vector<std::pair<std::string, std::string>> out = {{"Vary", "Origin"}};
    if (allows(origin)) {
        out.emplace_back("Access-Control-Allow-Origin", std::string(origin));
        // Without this, a script from another origin cannot read Retry-After.
        out.emplace_back("Access-Control-Expose-Headers", "Retry-After");
    }
    return out;
}

CorsReply WebPolicy::preflight(std::string_view origin, std::string_view requestedMethod) const {
    CorsReply reply;
    // HEAD passes but need not be listed below, since browsers allow GET, HEAD and POST without
    // it.
    const bool method = requestedMethod == "GET" || requestedMethod == "POST" || requestedMethod == "HEAD";
    if (!allows(origin) || !method) {
        reply.status = 403;
        if (!origins_.empty()) reply.headers = {{"Vary", "Origin"}};
        return reply;
    }
    reply.headers = corsHeaders(origin);
    reply.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
    // A JSON Content-Type is what makes a browser ask first, so it must be named here.
    reply.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    reply.headers.emplace_back("Access-Control-Max-Age", "600");
    return reply;
}

std::string WebPolicy::frameAncestors() const {
    std::string out = "frame-ancestors 'self'";
    for (const std::string& o : origins_) out += " " + o;
    return out;
}

std::optional<std::string> WebPolicy::frameOptions() const {
    // X-Frame-Options cannot list several origins, so with any configured the decision is left to
    // frameAncestors.
    if (!origins_.empty()) return std::nullopt;
    return "SAMEORIGIN";
}

// Origin decides when present, then the browser's fetch-site value. With neither, as from a client
// that is not a browser, the post is accepted.
bool WebPolicy::acceptsFormPost(std::string_view origin, std::string_view fetchSite, std::string_view host) const {
    if (!origin.empty()) {
        if (allows(origin)) return true;
        // The page's own site: scheme aside (a proxy may end TLS), the same host and port.
        const auto own = normaliseOrigin(origin);
        if (!own || host.empty()) return false;
        const auto scheme = own->substr(0, own->find("://"));
        // Host carries no scheme, so it borrows the one from Origin. Both sides then lose the same
        // default port, and "host:443" equals "host" under https.
        const auto served = normaliseOrigin(scheme + "://" + std::string(host));
        return served && authorityOf(*own) == authorityOf(*served);
    }
    // "same-site" is refused, as it also covers sibling subdomains; "none" means the user started
    // the request directly.
    if (!fetchSite.empty()) return fetchSite == "same-origin" || fetchSite == "none";
    return true;
}

}  // namespace zenvor::server
