// Requests whose framing is in doubt, each followed on the same connection by a
// second request that would ride behind it were the first read the wrong way.
// The server must answer the first with 400 (or 431), close the connection and
// never answer the second.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "server/harness.h"

namespace zenvor::server::servertest {
namespace {

// Checks over raw loopback sockets where the server takes one request to end and the next to
// begin. Each table row is sent with kRider appended in a single write; sendAndRead gathers what
// comes back until the server closes or falls silent, and replies counts the status lines in it.
// One reply means the rider went unanswered, two mean it was read as a request of its own. The
// rider asks for /healthz, whose body "ok" marks its answer in the collected text. A last test
// reads the bound of the listen queue through ss.
constexpr const char* kRider = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";

// The reply is everything received on the connection as one string: no answer, one, or several
// back to back. What arrived before a reset or a timeout is kept.
struct Exchange {
    std::string reply;
    bool closedByServer = false;  // else the receive timed out with the connection open
};

// Opens a new connection for each call, so no row depends on how the one before it ended.
// MSG_NOSIGNAL matters because a server that refuses early may close while bytes are still being
// written; without the flag the resulting SIGPIPE would end the test program.
Exchange sendAndRead(int port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot connect");
    // Bounds each recv, not the whole exchange. A connection the server keeps open therefore costs
    // three seconds of silence before the loop ends.
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    Exchange out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            out.reply.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // Here n is 0 for an orderly close or -1 for an error, and errno has a meaning only in the
        // second case. A reset counts as closed because closing a socket with unread input, such
        // as the rider, can make the kernel send one. A timeout leaves the flag false.
        out.closedByServer = n == 0 || errno == ECONNRESET;
        break;
    }
    ::close(fd);
    return out;
}

std::size_t replies(const std::string& text) {
    std::size_t n = 0;
    // Resuming at at + 1 steps past the match just found. Bodies are searched as well as heads, so
    // a body quoting "HTTP/1." would be counted too. Empty text gives 0.
    for (auto at = text.find("HTTP/1."); at != std::string::npos; at = text.find("HTTP/1.", at + 1)) ++n;
    return n;
}

// Stops after the last field without the blank line that ends a head, so the caller adds it. With
// n = 2 the result is X-F0 and X-F1, each with its own CRLF.
std::string manyFields(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "X-F" + std::to_string(i) + ": v\r\n";
    return out;
}

TEST(FuzzFraming, DoubtfulFramingIsRefusedAndTheConnectionClosed) {
    TestServer srv;
    const std::string post = "POST /controller/fcm/api.php HTTP/1.1\r\nHost: x\r\n";
    struct Row {
        const char* name;
        std::string request;
        int status;
    };
    // The field limits count Host: manyFields(100) makes 101 fields, one more than the next test
    // expects to be accepted. The NUL row passes its length of 44 explicitly, because a string
    // built from the bare literal would stop at the NUL and lose the end of the request.
    const Row rows[] = {
        {"length and chunked", post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked and length", post + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n0\r\n\r\n", 400},
        {"two lengths", post + "Content-Length: 0\r\nContent-Length: 5\r\n\r\nabcde", 400},
        {"a list of two lengths", post + "Content-Length: 0, 5\r\n\r\nabcde", 400},
        {"a hexadecimal length", post + "Content-Length: 0x23\r\n\r\n", 400},
        {"a signed length", post + "Content-Length: +5\r\n\r\nabcde", 400},
        {"a negative length", post + "Content-Length: -1\r\n\r\n", 400},
        {"a length with blanks inside", post + "Content-Length: 1 0\r\n\r\n", 400},
        {"a coding other than chunked", post + "Transfer-Encoding: gzip\r\n\r\n", 400},
        {"chunked not alone", post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked twice", post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"a chunk size that is not hexadecimal", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n\r\n", 400},
        {"HTTP/1.1 without Host", "GET /healthz HTTP/1.1\r\n\r\n", 400},
        {"two Host fields", "GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"a bare CR inside a value", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-A: a\rX-B: b\r\n\r\n", 400},
        {"a NUL inside a value", std::string("GET /healthz HTTP/1.1\r\nHost: x\r\nX-A: a\0b\r\n\r\n", 44), 400},
        {"lines ending in LF alone", "GET /healthz HTTP/1.1\nHost: x\n\n", 400},
        {"a blank before the colon", "GET /healthz HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"an unknown protocol version", "GET /healthz HTTP/1.7\r\nHost: x\r\n\r\n", 400},
        {"an address in absolute form", "GET http://x/healthz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"10,000 header fields", "GET /healthz HTTP/1.1\r\nHost: x\r\n" + manyFields(10000) + "\r\n", 431},
        {"101 header fields", "GET /healthz HTTP/1.1\r\nHost: x\r\n" + manyFields(100) + "\r\n", 431},
        {"a field of 20,000 bytes", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-A: " + std::string(20000, 'a') + "\r\n\r\n", 431},
        {"a request line that is garbage", "\x01\x02 / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        // A handler's own 400 ends the connection too: nothing after it is trusted.
        {"a query value that is not UTF-8", "GET /ditrask/api.php?uid=%FF HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a form that does not parse", post +
             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 5\r\n\r\nabcde", 400},
    };
    for (const Row& row : rows) {
        const Exchange e = sendAndRead(srv.port, row.request + kRider);
        char status[32];
        std::snprintf(status, sizeof status, "HTTP/1.1 %d ", row.status);
        // rfind from position 0 is a prefix test, so the expected status must open the reply and
        // not merely occur in it.
        EXPECT_EQ(e.reply.rfind(status, 0), 0u) << row.name << ": " << e.reply.substr(0, 200);
        EXPECT_EQ(replies(e.reply), 1u) << row.name << ": the request behind was answered";
        EXPECT_EQ(e.reply.find("\r\n\r\nok"), std::string::npos) << row.name;
        EXPECT_NE(e.reply.find("Connection: close"), std::string::npos) << row.name;
        EXPECT_TRUE(e.closedByServer) << row.name << ": the connection stayed open";
    }
    // And the server goes on serving.
    EXPECT_EQ(srv.client().Get("/healthz")->body, "ok");
}

// The well-framed forms of the same requests are answered and the connection
// kept, so that the refusals above are about framing alone.
TEST(FuzzFraming, WellFramedRequestsKeepTheConnection) {
    TestServer srv;
    const std::string post = "POST /controller/fcm/api.php HTTP/1.1\r\nHost: x\r\n";
    struct Row {
        const char* name;
        std::string request;
    };
    // Several rows sit just inside a rule the first test crosses: the same length repeated instead
    // of 0 and 5, and 99 fields plus Host making exactly 100.
    const Row rows[] = {
        {"a length", post + "Content-Length: 5\r\n\r\nabcde"},
        {"the same length twice", post + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nabcde"},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n"},
        {"chunked in capitals", post + "Transfer-Encoding: CHUNKED\r\n\r\n0\r\n\r\n"},
        {"HTTP/1.0 without Host", "GET /healthz HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"},
        {"100 header fields", "GET /healthz HTTP/1.1\r\nHost: x\r\n" + manyFields(99) + "\r\n"},
    };
    for (const Row& row : rows) {
        const Exchange e = sendAndRead(srv.port, row.request + kRider);
        // One reply for the row and one for the rider. The status of the first is left open, since
        // only the boundary between the two requests matters.
        EXPECT_EQ(replies(e.reply), 2u) << row.name << ": " << e.reply.substr(0, 300);
        EXPECT_NE(e.reply.find("\r\n\r\nok"), std::string::npos) << row.name;
    }
}

// A burst of connections waits in the listen queue instead of being dropped.
TEST(FuzzFraming, TheListenQueueTakesABurst) {
    TestServer srv;
    // The -H option drops the heading, so the first line read is the socket itself. If ss is
    // missing, the shell's complaint is discarded and fgets finds nothing, which skips the test.
    std::unique_ptr<FILE, int (*)(FILE*)> ss(
        ::popen(("ss -Hltn 'sport = :" + std::to_string(srv.port) + "' 2>/dev/null").c_str(), "r"), ::pclose);
    char line[512] = {};
    if (!ss || !std::fgets(line, sizeof line, ss.get())) GTEST_SKIP() << "no ss to read the listen queue with";
    // State, Recv-Q, then Send-Q: for a listening socket, its queue's bound.
    char state[32];
    unsigned long recvQ = 0, sendQ = 0;
    ASSERT_EQ(std::sscanf(line, "%31s %lu %lu", state, &recvQ, &sendQ), 3) << line;
    // Linux caps the backlog passed to listen at net.core.somaxconn, so a machine with a lower
    // setting fails here whatever the server asks for.
    EXPECT_GE(sendQ, 511u) << line;
}

}  // namespace
}  // namespace zenvor::server::servertest
