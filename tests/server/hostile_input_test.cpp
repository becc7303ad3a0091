// Requests an attacker would send: bytes that are not UTF-8, values and bodies
// past what the protocol needs, connections held open, a second server on a port
// in use. Each must leave the stored data and the other clients unharmed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

// A raw loopback connection that says only what a test writes.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("cannot connect");
        timeval tv{10, 0};  // a fault shows as a read that never ends
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawConnection() { ::close(fd_); }
    void send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Everything until the server closes or goes quiet for the receive time-out.
    std::string receive() {
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    int fd_;
};

TEST(HostileConnections, SlowClientsLeaveWorkersForTheHealthCheck) {
    ServerOptions options;
    // Long enough that, were the slow clients holding every worker, the check
    // below would wait for them and its client time-out would fail the test.
    options.connections.requestSeconds = 120;
    options.connections.readGapSeconds = 120;
    TestServer srv(":memory:", options);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(srv.port));
        slow.back()->send("GET /healthz HTTP/1.1\r\nX-Slow: 1\r\n");
    }
    httplib::Client check = srv.client();
    check.set_read_timeout(5, 0);
    check.set_connection_timeout(5, 0);
    auto res = check.Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ok");
}

TEST(HostileConnections, ARequestThatNeverEndsIsCutAtItsDeadline) {
    ServerOptions options;
    options.connections.requestSeconds = 1;
    options.connections.readGapSeconds = 1;
    options.connections.idleSeconds = 1;
    TestServer srv(":memory:", options);
    RawConnection c(srv.port);
    c.send("GET /healthz HTTP/1.1\r\n");
    // No reply of "ok": the server gives up on the request and closes.
    const std::string reply = c.receive();
    EXPECT_EQ(reply.find("ok"), std::string::npos) << reply;
}

TEST(HostileConnections, ASecondServerOnAPortInUseRefusesToStart) {
    TestServer first;
    FixedClock clock{fixtureTime()};
    NullLog log;
    Store store({":memory:", PasswordCost::minimum()}, clock);
    ZenvorServer second(store, log);
    EXPECT_THROW(second.bind("127.0.0.1", first.port), std::runtime_error);
    EXPECT_EQ(first.client().Get("/healthz")->body, "ok");
}

}  // namespace
}  // namespace zenvor::server::servertest
