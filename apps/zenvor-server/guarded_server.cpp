/*
 * Runs cpp-httplib connections under time, size and worker limits. The library queues each
 * accepted socket on an ElasticPool, and a worker keeps that socket in process_and_close_socket()
 * until the connection ends, so maxWorkers also bounds the connections served at once. There
 * awaitRequest() waits for the first byte, startRequest() arms the DeadlineStream, and
 * process_request() reads and answers through it. The stream lives as long as the connection,
 * because its buffer may already hold the start of the next request.
 */
#include "guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace zenvor::server {

namespace {

using SteadyClock = std::chrono::steady_clock;

bool waitFor(socket_t sock, short events, int timeoutMs) {
    // poll() takes a negative timeout as "wait for ever", so a deadline already passed has to be
    // turned away here.
    if (timeoutMs <= 0) return false;
    pollfd p{sock, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // A hang-up or error counts as ready, so that the recv or send that follows reports it at
    // once.
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

// For any other address family the text becomes empty and the port keeps its old value.
void addressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// The reads of one connection, buffered (the request head is read a byte at a
// time). Each request's reads share a deadline; a silence longer than the read
// gap ends it too. A read past either gives an error, which ends the connection.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

    // Keeps the buffered bytes, which may belong to this request. They count towards the new total
    // once read() hands them out.
    void startRequest() {
        deadline_ = SteadyClock::now() + std::chrono::seconds(limits_.requestSeconds);
        consumed_ = 0;
    }
    bool hasBuffered() const { return next_ < buffer_.size(); }

    bool is_readable() const override { return hasBuffered() || waitFor(sock_, POLLIN, readWaitMs()); }
    // Writes are outside the request's deadline; each one may wait the full writeSeconds.
    bool is_writable() const override { return waitFor(sock_, POLLOUT, limits_.writeSeconds * 1000); }

    // Past the byte bound the stream ends: a body too large for the request is
    // refused, not read through to its end.
    ssize_t read(char* ptr, size_t size) override {
        // Zero means no bound. The test comes before the copy, so the read that crosses the bound
        // still succeeds and the next one fails: with 999 of 1000 bytes consumed, one more buffer
        // may be handed out.
        if (limits_.maxRequestBytes != 0 && consumed_ >= limits_.maxRequestBytes) return -1;
        if (!hasBuffered()) {
            if (!is_readable()) return -1;
            buffer_.resize(kBufferBytes);
            ssize_t n;
            do {
                n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            } while (n < 0 && errno == EINTR);
            // After an error or a close the buffer must end up empty, or hasBuffered() would offer
            // bytes that were never received.
            buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            next_ = 0;
            // Passes on 0 for a connection the peer closed and -1 for an error.
            if (n <= 0) return n;
        }
        // May return less than was asked for, since only what is buffered is copied and no second
        // recv is made.
        const std::size_t n = std::min(size, buffer_.size() - next_);
        std::memcpy(ptr, buffer_.data() + next_, n);
        next_ += n;
        consumed_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE
            // would end the process. The count returned may be less than size.
            n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) addressOf(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) addressOf(addr, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    // The shorter of the two limits wins: with 3 s left and a gap of 10 s the wait is 3000 ms.
    // Past the deadline the result is zero or negative, which waitFor() refuses.
    int readWaitMs() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - SteadyClock::now()).count();
        return static_cast<int>(std::min<long long>(left, limits_.readGapSeconds * 1000LL));
    }

    static constexpr std::size_t kBufferBytes = 4096;
    socket_t sock_;
    // A reference, so the limits must outlive the stream; here they belong to the server.
    const ConnectionLimits& limits_;
    // Already reached at construction, so nothing can be read from the socket before
    // startRequest().
    SteadyClock::time_point deadline_ = SteadyClock::now();
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t consumed_ = 0;
};

}  // namespace

ElasticPool::ElasticPool(std::size_t minWorkers, std::size_t maxWorkers) : max_(std::max(maxWorkers, minWorkers)) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < minWorkers; ++i) workers_.emplace_back([this] { work(); });
}

ElasticPool::~ElasticPool() { shutdown(); }

void ElasticPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // Compares with the queue's length, not with zero: a worker that was notified but has not
    // woken still counts as idle, so with one idle and two jobs queued a second thread is needed.
    // At max_ the job waits in the queue. Threads started here stay until shutdown().
    if (idle_ < jobs_.size() && workers_.size() < max_) workers_.emplace_back([this] { work(); });
    wake_.notify_one();
}

// Takes the threads out under the lock but joins them without it, since a worker needs the mutex
// to finish. Jobs already queued still run. A second call, such as the destructor's, finds no
// threads to join.
void ElasticPool::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        workers.swap(workers_);
    }
    wake_.notify_all();
    for (auto& t : workers) t.join();
}

void ElasticPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopping, and nothing left to answer
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so other workers can take jobs meanwhile.
        job();
    }
}

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
    // process_and_close_socket() reads limits_ directly, so these settings must be given the same
    // figures to keep the library in step.
    set_keep_alive_max_count(static_cast<std::size_t>(limits_.requestsPerConnection));
    set_keep_alive_timeout(limits_.idleSeconds);
    set_read_timeout(limits_.readGapSeconds);
    set_write_timeout(limits_.writeSeconds);
    // The library owns and deletes the pool it gets from this call.
    new_task_queue = [this] { return new ElasticPool(limits_.minWorkers, limits_.maxWorkers); };
    // Only SO_REUSEADDR: with SO_REUSEPORT a second server on a port in use
    // would start and share its requests with the first.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

// Waits in short slices, so that stop() does not wait for idle connections.
bool GuardedServer::awaitRequest(socket_t sock, int seconds) const {
    constexpr int kSliceMs = 200;
    // Five seconds make 25 slices, with is_running() asked before each, so a stop is noticed after
    // about 200 ms.
    for (int waited = 0; waited < seconds * 1000; waited += kSliceMs) {
        if (!is_running()) return false;
        if (waitFor(sock, POLLIN, kSliceMs)) return true;
    }
    return false;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    // A reply leaves in more than one write (head, then body): without this the
    // second waits for the client's delayed acknowledgement, some 40 ms.
    int noDelay = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    DeadlineStream stream(sock, limits_);
    for (int served = 0; served < limits_.requestsPerConnection; ++served) {
        // Bytes already buffered have left the socket, so poll() would not report them and a
        // request sent early would wait for nothing. A new connection gets the read gap to begin,
        // a later request the idle time.
        if (!stream.hasBuffered() &&
            !awaitRequest(sock, served == 0 ? limits_.readGapSeconds : limits_.idleSeconds))
            break;
        // Comes after the wait, so idle time between requests is not charged to the next one's
        // deadline.
        stream.startRequest();
        bool closed = false;
        // Tells the library to announce the close in its reply: with a limit of 100, the request
        // at served 99 is the last.
        const bool last = served + 1 == limits_.requestsPerConnection;
        // The callback fills in the peer's address before the request reaches its handler.
        const bool ok = process_request(stream, last, closed, [&](httplib::Request& req) {
            stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
        });
        if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

}  // namespace zenvor::server
