#pragma once
// Servers on 127.0.0.1 for the client tests. The servers run on their own threads; the
// client under test never does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

namespace zenvor::test {

// A listening or merely bound socket on a free loopback port.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            (listening && ::listen(fd_, 8) != 0))
            throw std::runtime_error("cannot open a loopback socket");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackSocket() { ::close(fd_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Accepts connections into its backlog and never answers.
struct SilentServer : LoopbackSocket {
    SilentServer() : LoopbackSocket(true) {}
};

// Bound but not listening: every connection is refused.
struct RefusingPort : LoopbackSocket {
    RefusingPort() : LoopbackSocket(false) {}
};

// Answers each connection with fixed bytes after the request head, then closes it.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string reply) : reply_(std::move(reply)), socket_(true) {
        thread_ = std::thread([this] { serve(); });
    }
    ~RawReplyServer() {
        stop_ = true;
        thread_.join();
    }
    std::string url(const std::string& path = "/") const { return socket_.url(path); }

private:
    void serve() {
        while (!stop_) {
            pollfd p{socket_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(socket_.fd(), nullptr, nullptr);
            if (client < 0) continue;
            readHead(client);
            ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }
    void readHead(int client) {
        std::string head;
        char buf[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) return;
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, static_cast<size_t>(n));
        }
    }

    std::string reply_;
    LoopbackSocket socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs a configured httplib server (plain or TLS) on a free loopback port.
template <class Server>
class RunningServer {
public:
    explicit RunningServer(std::unique_ptr<Server> server) : server_(std::move(server)) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
        // The socket already listens, so requests queue until the loop starts.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only works once the loop runs; wait for it (bounded).
        for (int i = 0; i < 2000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RunningServer() {
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& scheme = "http",
                    const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<Server> server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace zenvor::test
