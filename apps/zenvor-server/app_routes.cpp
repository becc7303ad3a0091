// The web application's files below /app/, and the answers to CORS preflights.
#include "http_util.h"
#include "routes.h"

namespace zenvor::server {

namespace {

bool tagMatches(const std::string& ifNoneMatch, const std::string& etag) {
    if (ifNoneMatch == "*") return true;
    // A list of tags; weak comparison, so W/ on either side is ignored.
    auto bare = [](std::string_view t) {
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        if (t.starts_with("W/")) t.remove_prefix(2);
        return t;
    };
    std::string_view rest = ifNoneMatch;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        if (bare(rest.substr(0, comma)) == bare(etag)) return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

void appFile(const AppFolder& app, const http::Request& req, http::Response& res) {
    auto file = app.file(req.matches[1].str());
    if (!file) {
        replyText(res, "Dosya bulunamadı.", 404);
        return;
    }
    res.set_header("Cache-Control", file->cacheControl);
    res.set_header("ETag", file->etag);
    // A worker script anywhere below /app/ may take all of /app/ as its scope.
    if (file->script) res.set_header("Service-Worker-Allowed", kAppPrefix);
    if (tagMatches(req.get_header_value("If-None-Match"), file->etag)) {
        res.status = 304;
        return;
    }
    res.set_content(std::move(file->body), file->contentType.c_str());
}

}  // namespace

void addAppRoutes(http::Router& server, const AppFolder* app, const WebPolicy& policy) {
    if (app) {
        server.Get("/app", [](const http::Request&, http::Response& res) { res.set_redirect(kAppPrefix); });
        server.Get("/app/(.*)", [app](const http::Request& req, http::Response& res) { appFile(*app, req, res); });
    }
    server.Options(".*", [&policy](const http::Request& req, http::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        if (origin.empty()) {  // not a preflight: what the server answers at all
            res.status = 204;
            res.set_header("Allow", "GET, HEAD, POST, OPTIONS");
            return;
        }
        CorsReply reply = policy.preflight(origin, req.get_header_value("Access-Control-Request-Method"));
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    });
}

}  // namespace zenvor::server
