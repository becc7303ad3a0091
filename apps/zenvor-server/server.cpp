#include "server.h"

#include <stdexcept>

#include "http_util.h"
#include "routes.h"

namespace zenvor::server {


namespace {

// Room for the request head on top of the body.
ConnectionLimits withRequestBound(ConnectionLimits limits, std::size_t maxBodyBytes) {
    limits.maxRequestBytes = maxBodyBytes + 64 * 1024;
    return limits;
}

}  // namespace

ZenvorServer::ZenvorServer(Store& store, Log& log, ServerOptions options)
    : policy_(options.appOrigins),
      app_(options.appDir.empty() ? nullptr : std::make_unique<AppFolder>(options.appDir)),
      http_(withRequestBound(options.connections, options.maxBodyBytes)), throttle_(store),
      trustedProxies_(options.trustedProxies), log_(log) {
    http_.set_payload_max_length(options.maxBodyBytes);
    // Query values are read before routing; form bodies only by each POST route.
    http_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        return acceptValues(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                      : httplib::Server::HandlerResponse::Handled;
    });
    addSignInRoutes(http_, store, throttle_, policy_);
    addAppRoutes(http_, app_.get(), policy_);
    addMainApiRoutes(http_, store);
    addReportRoutes(http_, store);
    addOtherRoutes(http_, store, throttle_, trustedProxies_);
    http_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        if (req.method != "OPTIONS")
            for (const auto& [name, value] : policy_.corsHeaders(req.get_header_value("Origin")))
                res.set_header(name.c_str(), value);
        if (res.get_header_value("Content-Type").starts_with("text/html") && !req.path.starts_with(kAppPrefix)) {
            res.set_header("Content-Security-Policy", policy_.frameAncestors());
            if (auto xfo = policy_.frameOptions()) res.set_header("X-Frame-Options", *xfo);
        }
    });
    http_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        log_.info(req.method + " " + req.path + " " + std::to_string(res.status));
    });
    http_.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log_.error(req.method + " " + req.path + " failed: " + what);
            res.status = 500;
            res.set_content("Sunucu hatası.", "text/plain; charset=utf-8");
        });
}

int ZenvorServer::bind(const std::string& host, int port) {
    int bound = port;
    if (port == 0) {
        bound = http_.bind_to_any_port(host);
    } else if (!http_.bind_to_port(host, port)) {
        bound = -1;
    }
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) +
                                 ": the address is in use (another server?) or not on this machine");
    return bound;
}

void ZenvorServer::serve() { http_.listen_after_bind(); }

void ZenvorServer::stop() { http_.stop(); }

}  // namespace zenvor::server
