#pragma once
// An HTTP server that slow or greedy clients cannot starve: every request must
// arrive whole (head and body) within a deadline, an idle keep-alive connection
// is closed after a few seconds and after a number of requests, and the worker
// pool grows with the connections up to a bound, so that a handful of clients
// holding connections open leaves workers for everyone else.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zenvor::server {

struct ConnectionLimits {
    int requestSeconds = 10;                 // head and body of one request, from its first byte
    int readGapSeconds = 5;                  // longest silence inside one request
    int writeSeconds = 10;                   // longest wait to send part of a reply
    int idleSeconds = 5;                     // wait for the next request on a kept-alive connection
    int requestsPerConnection = 100;         // then the connection is closed
    std::size_t maxRequestBytes = 0;         // head and body of one request read at most; 0: no bound
    std::size_t minWorkers = 8;              // started with the server
    std::size_t maxWorkers = 256;            // connections beyond this wait for a worker
};

// Worker threads started on demand: a connection waits only when every one of
// `maxWorkers` is busy.
class ElasticPool final : public httplib::TaskQueue {
public:
    ElasticPool(std::size_t minWorkers, std::size_t maxWorkers);
    ~ElasticPool() override;
    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    std::size_t max_;
    bool stopping_ = false;
};

class GuardedServer final : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits = {});

private:
    // Takes over the connection loop of the base class, so that each request
    // reads from a stream with a deadline.
    bool process_and_close_socket(socket_t sock) override;
    bool awaitRequest(socket_t sock, int seconds) const;

    ConnectionLimits limits_;
};

}  // namespace zenvor::server
