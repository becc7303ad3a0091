#pragma once
// The server's HTTP/1.1 connections, on Boost.Beast: a strict parser whose
// limits and deadlines are set here, a few I/O threads for every connection and
// a fixed pool of workers for the handlers. A request whose framing is in any
// doubt (both Content-Length and Transfer-Encoding, two lengths, a length that
// is not decimal, a bare CR, no Host, too many fields) is answered 400 or 431
// and its connection closed, so that nothing can ride behind it.
#include <cstddef>
#include <memory>
#include <string>

#include "router.h"

namespace zenvor::server::http {

struct Limits {
    int headSeconds = 5;                   // wait for a whole request head, idle time included
    int bodySeconds = 10;                  // then for its body
    int writeSeconds = 10;                 // to send one reply
    int requestsPerConnection = 100;       // then the connection is closed
    std::size_t maxTargetBytes = 8 * 1024; // path and query; 414 past it
    std::size_t maxHeadBytes = 16 * 1024;  // the fields; 431 past it
    std::size_t maxHeaderFields = 100;     // 431 past it
    std::size_t maxBodyBytes = 64 * 1024;  // 413 past it, the body left unread
    std::size_t workers = 64;              // threads running handlers
    std::size_t ioThreads = 2;             // threads reading and writing connections
    std::size_t maxConnections = 10000;    // connections past it are closed at once
    int backlog = 0;                       // listen queue; 0: the system's bound (SOMAXCONN)
};

class Listener {
public:
    Listener(const Router& router, Limits limits);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Returns the bound port; port 0 takes a free one. Throws std::runtime_error
    // when the address cannot be bound.
    int bind(const std::string& host, int port);
    // Answers requests until stop(); call after bind().
    void serve();
    // Safe from any thread, before or during serve().
    void stop();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace zenvor::server::http
