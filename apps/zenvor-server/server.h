#pragma once
// One HTTP server that answers every request of the app: the main server's pages
// and interface, the report server, the score server and the student sign-in.
#include <httplib.h>

#include <string>

#include "platform/log.h"
#include "store.h"

namespace zenvor::server {

class ZenvorServer {
public:
    // Logs one line per request: method, path and status, never the query
    // (sign-in tokens travel there).
    ZenvorServer(Store& store, Log& log);

    // Returns the bound port; port 0 takes a free one. Throws std::runtime_error
    // when the address cannot be bound.
    int bind(const std::string& host, int port);
    // Answers requests until stop(); call after bind().
    void serve();
    // Safe from any thread.
    void stop();

private:
    httplib::Server http_;
    Log& log_;
};

}  // namespace zenvor::server
