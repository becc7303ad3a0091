/*
 * Assembles the HTTP server: the constructor builds the shared guards and policies, registers the
 * route groups on one router and adds the hooks that run around them. Routes and hooks keep
 * references to members of this object, so it must outlive the serving. Control then passes to the
 * listener through bind, serve and stop.
 */
#include "server.h"

#include <stdexcept>

#include "http_util.h"
#include "log_line.h"
#include "routes.h"

namespace zenvor::server {


namespace {

// Replaces whatever body bound the connection limits carried, so ServerOptions::maxBodyBytes is
// the one that counts; the other limits pass through unchanged.
http::Limits withBodyBound(http::Limits limits, std::size_t maxBodyBytes) {
    limits.maxBodyBytes = maxBodyBytes;
    return limits;
}

}  // namespace

// Members are initialised in the order the class declares them, which puts the throttles, hash
// gate and proxy list before guards_ and cookies_ that refer to them. Those point at the member
// trustedProxies_, not at options, which is gone once the constructor returns.
ZenvorServer::ZenvorServer(Store& store, Log& log, ServerOptions options)
    : policy_(options.appOrigins),
      app_(options.appDir.empty() ? nullptr : std::make_unique<AppFolder>(options.appDir)),
      http_(router_, withBodyBound(options.connections, options.maxBodyBytes)), throttle_(store, options.perName),
      addressThrottle_(store, options.perAddress), hashes_(options.hashing), trustedProxies_(options.trustedProxies),
      guards_{throttle_, addressThrottle_, hashes_, trustedProxies_},
      cookies_{options.publicUrl.rfind("https://", 0) == 0, &trustedProxies_}, log_(log) {
    // Query values are read before routing; form bodies only by each POST route.
    router_.set_pre_routing_handler([](const http::Request& req, http::Response& res) {
        return !acceptValues(req, res);
    });
    addSignInRoutes(router_, store, guards_, policy_, cookies_);
    addAppRoutes(router_, app_.get(), policy_);
    addMainApiRoutes(router_, store);
    addReportRoutes(router_, store);
    addOtherRoutes(router_, store, guards_);
    router_.set_post_routing_handler([this](const http::Request& req, http::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        // OPTIONS requests get their answers from addAppRoutes, so the CORS headers are not added
        // here for them.
        if (req.method != "OPTIONS")
            for (const auto& [name, value] : policy_.corsHeaders(req.get_header_value("Origin")))
                res.set_header(name.c_str(), value);
        // Matching by prefix also catches a type with a charset after it. Pages below kAppPrefix
        // are left without these framing headers.
        if (res.get_header_value("Content-Type").starts_with("text/html") && !req.path.starts_with(kAppPrefix)) {
            res.set_header("Content-Security-Policy", policy_.frameAncestors());
            if (auto xfo = policy_.frameOptions()) res.set_header("X-Frame-Options", *xfo);
        }
    });
    router_.set_logger([this](const http::Request& req, const http::Response& res) {
        // A dash stands in for an empty method or path, so the line keeps its three fields.
        log_.info(logSafe(req.method.empty() ? "-" : req.method) + " " + logSafe(req.path.empty() ? "-" : req.path) +
                  " " + std::to_string(res.status));
    });
    router_.set_exception_handler(
        [this](const http::Request& req, http::Response& res, std::exception_ptr ep) {
            // Rethrowing is the way to get at the message inside an exception_ptr; anything not
            // derived from std::exception keeps this default. The detail goes to the log alone,
            // while the client sees a fixed text.
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log_.error(logSafe(req.method) + " " + logSafe(req.path) + " failed: " + logSafe(what));
            res.status = 500;
            res.set_content("Sunucu hatası.", "text/plain; charset=utf-8");
        });
}

int ZenvorServer::bind(const std::string& host, int port) {
    try {
        return http_.bind(host, port);
    } catch (const std::runtime_error&) {
        // Takes the place of the listener's own message; exceptions of other types pass through
        // unchanged.
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) +
                                 ": the address is in use (another server?) or not on this machine");
    }
}

void ZenvorServer::serve() { http_.serve(); }

void ZenvorServer::stop() { http_.stop(); }

}  // namespace zenvor::server
