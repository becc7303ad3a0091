#pragma once
// One HTTP server that answers every request of the app: the main server's pages
// and interface, the report server, the score server and the student sign-in.
#include <memory>
#include <string>
#include <vector>

#include "app_files.h"
#include "attempt_throttle.h"
#include "hash_gate.h"
#include "routes.h"
#include "http/listener.h"
#include "http/router.h"
#include "platform/log.h"
#include "store.h"
#include "web_policy.h"

namespace zenvor::server {

struct ServerOptions {
    http::Limits connections;               // deadlines, sizes and threads; the body bound is maxBodyBytes
    std::size_t maxBodyBytes = 64 * 1024;   // a larger request body is answered 413 unread
    std::vector<std::string> trustedProxies;  // peers whose "X-Real-IP" names the client; none
    std::string appDir;                       // built web application served at /app/; none
    std::vector<std::string> appOrigins;      // sites serving that application elsewhere; none
    ThrottleOptions perName;                  // sign-in attempts per user name, and student codes per address
    ThrottleOptions perAddress{30, std::chrono::minutes(15)};  // sign-in attempts per address, across names
    HashGateOptions hashing;                  // password and code hashes at once
    std::string publicUrl;                    // address clients reach the server at; https:// makes cookies Secure
};

class ZenvorServer {
public:
    // Logs one line per request: method, path and status, never the query
    // (sign-in tokens travel there), control characters escaped. Throws std::invalid_argument for an app
    // folder that is not one or an app origin that is not an origin.
    ZenvorServer(Store& store, Log& log, ServerOptions options = {});

    // Returns the bound port; port 0 takes a free one. Throws std::runtime_error
    // when the address cannot be bound.
    int bind(const std::string& host, int port);
    // Answers requests until stop(); call after bind().
    void serve();
    // Safe from any thread.
    void stop();

private:
    WebPolicy policy_;
    std::unique_ptr<AppFolder> app_;
    http::Router router_;
    http::Listener http_;
    AttemptThrottle throttle_;
    AttemptThrottle addressThrottle_;
    HashGate hashes_;
    std::vector<std::string> trustedProxies_;
    SignInGuards guards_;
    CookiePolicy cookies_;
    Log& log_;
};

}  // namespace zenvor::server
