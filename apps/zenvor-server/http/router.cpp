/*
 * Keeps a list of compiled patterns per method and runs a request through a fixed chain of hooks.
 * The pre-routing hook may answer first; otherwise the method's list is searched in the order its
 * routes were added. The post-routing hook follows even when a handler threw, and logging is left
 * to a separate call.
 */
#include "router.h"

namespace zenvor::server::http {

Router& Router::Get(const std::string& pattern, Handler handler) {
    get_.push_back({std::regex(pattern), std::move(handler)});
    return *this;
}

Router& Router::Post(const std::string& pattern, Handler handler) {
    post_.push_back({std::regex(pattern), std::move(handler)});
    return *this;
}

Router& Router::Options(const std::string& pattern, Handler handler) {
    options_.push_back({std::regex(pattern), std::move(handler)});
    return *this;
}

void Router::set_pre_routing_handler(std::function<bool(const Request&, Response&)> handler) {
    pre_ = std::move(handler);
}
void Router::set_post_routing_handler(Handler handler) { post_routing_ = std::move(handler); }
void Router::set_exception_handler(std::function<void(const Request&, Response&, std::exception_ptr)> handler) {
    exception_ = std::move(handler);
}
void Router::set_logger(std::function<void(const Request&, const Response&)> logger) { logger_ = std::move(logger); }

// The first match wins, so a narrow pattern must be added before a wider one that covers the same
// paths. The match groups point into req.path, which must stay unchanged while the handler reads
// them.
bool Router::route(const std::vector<Route>& routes, Request& req, Response& res) const {
    for (const Route& r : routes)
        if (std::regex_match(req.path, req.matches, r.pattern)) {
            r.handler(req, res);
            return true;
        }
    return false;
}

void Router::dispatch(Request& req, Response& res) const {
    try {
        if (!(pre_ && pre_(req, res))) {
            const auto* routes = req.method == "GET" || req.method == "HEAD" ? &get_
                                 : req.method == "POST"                      ? &post_
                                 : req.method == "OPTIONS"                   ? &options_
                                                                             : nullptr;
            if (!routes) {
                res.status = 405;
                res.set_header("Allow", "GET, HEAD, POST, OPTIONS");
            } else if (!route(*routes, req, res)) {
                res.status = 404;
            }
        }
        // A status of -1 means the handler chose none.
        if (res.status == -1) res.status = 200;
    } catch (...) {
        // Drops whatever the failed handler had filled in, so no half-made reply goes out with the
        // error. An exception handler sets the status itself: the default of 200 is not applied
        // here.
        res = Response{};
        if (exception_) exception_(req, res, std::current_exception());
        else res.status = 500;
    }
    if (post_routing_) post_routing_(req, res);
}

void Router::log(const Request& req, const Response& res) const {
    if (logger_) logger_(req, res);
}

}  // namespace zenvor::server::http
