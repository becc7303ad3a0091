// Replies a hostile or broken server could send: larger than any document the
// application reads, compressed to explode, trickled to hold the call, and
// redirects that would carry a form and its sign-in token elsewhere.
#include "platform/net/curl_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>

#include "net/loopback_servers.h"
#include "net/self_signed_cert.h"
#include "platform/net/block_until_done.h"

namespace zenvor {
namespace {

using test::RunningServer;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// 1024 * 1024 = 1048576 bytes, the number that the error message below has to name.
constexpr long kCap = 1024 * 1024;

HttpOptions capped() {
    HttpOptions o;
    o.connectTimeoutMs = 2000;
    // Longer than these replies need, so in the size tests it is the cap that ends a call and not
    // the clock.
    o.totalTimeoutMs = 20000;
    o.maxReplyBytes = kCap;
    return o;
}

HttpResponse fetch(HttpClient& client, HttpRequest request) {
    auto call = client.send(std::move(request));
    return blockUntilDone(client, *call, 1);
}

HttpRequest get(std::string url) { return HttpRequest{HttpRequest::Method::Get, std::move(url), {}}; }

HttpRequest post(std::string url) {
    // The token is one of the form's parts, so a server can tell by it whether the form reached it
    // complete.
    return HttpRequest{HttpRequest::Method::Post, std::move(url), {{"action", "set_result"}, {"token", "secret-token"}}};
}

std::string gzipped(const std::string& plain) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own, as Content-Encoding: gzip requires.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the result can have, so one deflate call with Z_FINISH
    // completes the stream; the string is cut to the real length afterwards.
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(HostileReplies, ABodyPastTheCapEndsTheCallWithoutKeepingIt) {
    const std::string big(3 * kCap, 'x');
    // The compressed form is far below the cap, so neither its announced length nor the bytes on
    // the wire give it away. Only counting the bytes after inflation does.
    const std::string bomb = gzipped(std::string(64 * kCap, '\0'));  // ~64 KB that inflate to 64 MB
    struct Row { const char* name; std::string reply; };
    // Three ways past the cap: a length that can be refused up front, no length at all so that the
    // bytes must be counted as they come, and a small body that grows when unpacked.
    const Row rows[] = {
        {"announced by its length", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big},
        {"sent without a length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big},
        {"compressed to explode", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                      std::to_string(bomb.size()) + "\r\n\r\n" + bomb},
    };
    for (const Row& row : rows) {
        test::RawReplyServer server(row.reply);
        CurlHttpClient client(capped());
        HttpResponse r = fetch(client, get(server.url()));
        EXPECT_THAT(r.error, HasSubstr("larger than 1048576 bytes")) << row.name;
        EXPECT_LE(r.body.size(), static_cast<std::size_t>(kCap)) << row.name;
    }
}

TEST(HostileReplies, ABodyWithinTheCapArrivesWhole) {
    // Exactly as long as the cap, which therefore is still allowed; the body must also come out of
    // the gzip encoding unchanged.
    const std::string plain(kCap, 'y');
    const std::string zipped = gzipped(plain);
    test::RawReplyServer server("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                std::to_string(zipped.size()) + "\r\n\r\n" + zipped);
    CurlHttpClient client(capped());
    HttpResponse r = fetch(client, get(server.url()));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, plain);
}

// Sends the head, then one byte at a time for as long as the client stays.
class TricklingServer {
public:
    TricklingServer() : socket_(true) {
        thread_ = std::thread([this] {
            // Waits at most 5 seconds for a client, so the thread ends, and the destructor's join
            // with it, even if none connects.
            pollfd p{socket_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return;
            int client = ::accept(socket_.fd(), nullptr, nullptr);
            const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
            ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
            // Ends when the destructor sets the flag or the client hangs up. MSG_NOSIGNAL turns a
            // write to a closed connection into an error result; otherwise SIGPIPE would end the
            // whole test process.
            while (!stop_ && ::send(client, "z", 1, MSG_NOSIGNAL) == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(client);
        });
    }
    ~TricklingServer() {
        // Must come before the join, or a client that keeps its connection open would keep the
        // loop, and so the join, going.
        stop_ = true;
        thread_.join();
    }
    std::string url() const { return socket_.url(); }

private:
    test::LoopbackSocket socket_;
    // Atomic, because the destructor writes it on the test's thread while the sending thread reads
    // it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(HostileReplies, ATrickledReplyEndsAtTheTotalTimeOut) {
    TricklingServer server;
    HttpOptions o = capped();
    // At a byte every 20 ms, about 25 bytes arrive in this time. The connection is never idle for
    // long, so only a limit on the whole call can end it.
    o.totalTimeoutMs = 500;
    CurlHttpClient client(o);
    HttpResponse r = fetch(client, get(server.url()));
    EXPECT_THAT(r.error, HasSubstr("timed out"));
}

// Two sites: the form's own and another. Each counts the forms that reach it.
class RedirectTest : public ::testing::Test {
protected:
    // The counter is taken by reference and is atomic: the handlers raise it on the server's
    // thread while the test resets and reads it.
    static std::unique_ptr<httplib::Server> site(std::atomic<int>& forms) {
        auto s = std::make_unique<httplib::Server>();
        s->Post("/form", [&forms](const httplib::Request& req, httplib::Response& res) {
            ++forms;
            res.set_content(req.has_file("token") ? "form with token" : "form without token", "text/plain");
        });
        s->Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("page", "text/plain"); });
        // The path gives the status and the query gives the target: /go/307?to=X answers 307 with
        // Location X. This route does not count as a form received.
        s->Post(R"(/go/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_header("Location", req.get_param_value("to"));
        });
        s->Get(R"(/go/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_header("Location", req.get_param_value("to"));
        });
        return s;
    }
    // Declared before the servers whose handlers refer to them, so they are destroyed after both
    // servers.
    std::atomic<int> ownForms{0}, otherForms{0};
    RunningServer<httplib::Server> own{site(ownForms)};
    RunningServer<httplib::Server> other{site(otherForms)};
    CurlHttpClient client{capped()};
};

TEST_F(RedirectTest, AFormFollowsOnlyWithinItsOwnSite) {
    struct Row {
        const char* name;
        HttpRequest request;
        const char* error;  // empty: followed
        const char* body;
        int ownForms, otherForms;
    };
    const std::string toOther = other.url("/form"), toOwn = own.url("/form");
    // 307 and 308 repeat the POST with its body, so following them would hand the form to the
    // other site. A 303 is followed by a GET without the form, and the 302 row starts as a GET, so
    // these may leave the site.
    const Row rows[] = {
        {"307 to another site", post(own.url("/go/307?to=" + toOther)), "to another site refused", "", 0, 0},
        {"308 to another site", post(own.url("/go/308?to=" + toOther)), "to another site refused", "", 0, 0},
        {"307 within the site", post(own.url("/go/307?to=" + toOwn)), "", "form with token", 1, 0},
        {"303 to another site's page", post(own.url("/go/303?to=" + other.url("/page"))), "", "page", 0, 0},
        {"302 of a page to another site", get(own.url("/go/302?to=" + other.url("/page"))), "", "page", 0, 0},
    };
    for (const Row& row : rows) {
        // The servers live through all rows, so the counts start again at 0 for each one.
        ownForms = 0;
        otherForms = 0;
        HttpResponse r = fetch(client, row.request);
        // An empty error text matches any message, so for the followed rows it is the body check
        // below that proves the call succeeded.
        EXPECT_THAT(r.error, HasSubstr(row.error)) << row.name;
        if (std::string(row.error).empty()) {
            EXPECT_EQ(r.body, row.body) << row.name;
        }
        // A refused row needs 0 on both sites: the form must not arrive, even if the call then
        // ends with an error.
        EXPECT_EQ(ownForms, row.ownForms) << row.name;
        EXPECT_EQ(otherForms, row.otherForms) << row.name;
    }
}

TEST_F(RedirectTest, NeverFromHttpsToHttp) {
    test::SelfSignedCert cert("IP:127.0.0.1");
    auto tls = std::make_unique<httplib::SSLServer>(cert.cert(), cert.key());
    // An http address on the other server, copied into the handler, so the https site redirects to
    // a page that really exists.
    const std::string plain = own.url("/page");
    tls->Get("/down", [plain](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain); });
    RunningServer<httplib::SSLServer> secure(std::move(tls));
    HttpOptions o = capped();
    // The certificate is accepted, so the first request succeeds and only the step down to http
    // can cause the error. There is no form here: a plain GET, which may move to another site,
    // still may not leave https.
    o.caBundle = cert.pemFile();
    CurlHttpClient trusting(o);
    HttpResponse r = fetch(trusting, get(secure.url("/down", "https")));
    EXPECT_THAT(r.error, HasSubstr("https to another scheme refused"));
    EXPECT_THAT(r.body, IsEmpty());
}

}  // namespace
}  // namespace zenvor
