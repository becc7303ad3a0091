#pragma once
// One HTTP server that answers every request of the app: the main server's pages
// and interface, the report server, the score server and the student sign-in.
#include <httplib.h>

#include <string>
#include <vector>

#include "attempt_throttle.h"
#include "guarded_server.h"
#include "platform/log.h"
#include "store.h"

namespace zenvor::server {

struct ServerOptions {
    ConnectionLimits connections;           // time-outs and workers
    std::size_t maxBodyBytes = 64 * 1024;   // a larger request body is answered 413 unread
    std::vector<std::string> trustedProxies;  // peers whose "X-Real-IP" names the client; none
};

class ZenvorServer {
public:
    // Logs one line per request: method, path and status, never the query
    // (sign-in tokens travel there).
    ZenvorServer(Store& store, Log& log, ServerOptions options = {});

    // Returns the bound port; port 0 takes a free one. Throws std::runtime_error
    // when the address cannot be bound.
    int bind(const std::string& host, int port);
    // Answers requests until stop(); call after bind().
    void serve();
    // Safe from any thread.
    void stop();

private:
    GuardedServer http_;
    AttemptThrottle throttle_;
    std::vector<std::string> trustedProxies_;
    Log& log_;
};

}  // namespace zenvor::server
