#pragma once
// Requests to handlers by method and path. A route's pattern is a regular
// expression that must match the whole decoded path; its groups are in
// Request::matches. HEAD is answered by the GET route.
#include <exception>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "message.h"

namespace zenvor::server::http {

using Handler = std::function<void(const Request&, Response&)>;

class Router {
public:
    Router& Get(const std::string& pattern, Handler handler);
    Router& Post(const std::string& pattern, Handler handler);
    Router& Options(const std::string& pattern, Handler handler);

    // Runs before routing; answering the request (returning true) skips the route.
    void set_pre_routing_handler(std::function<bool(const Request&, Response&)> handler);
    // Runs after every reply is made, routed or not, before it is logged.
    void set_post_routing_handler(Handler handler);
    void set_exception_handler(std::function<void(const Request&, Response&, std::exception_ptr)> handler);
    void set_logger(std::function<void(const Request&, const Response&)> logger);

    // Fills `res`: the route's answer, 404 for a path no route of the method
    // matches, 405 for a method no route answers.
    void dispatch(Request& req, Response& res) const;
    // Logs a reply made outside dispatch (a request refused before routing).
    void log(const Request& req, const Response& res) const;

private:
    struct Route {
        std::regex pattern;
        Handler handler;
    };
    bool route(const std::vector<Route>& routes, Request& req, Response& res) const;

    std::vector<Route> get_, post_, options_;
    std::function<bool(const Request&, Response&)> pre_;
    Handler post_routing_;
    std::function<void(const Request&, Response&, std::exception_ptr)> exception_;
    std::function<void(const Request&, const Response&)> logger_;
};

}  // namespace zenvor::server::http
