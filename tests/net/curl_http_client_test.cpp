/*
 * Drives the curl client against real servers on the loopback interface and checks what arrives on
 * both sides. Most tests go through fetch, which sends a request and polls the client until the
 * call is done, since a call finishes only while its client is polled. The shared fixture pairs an
 * echo server with a client. The failure tests bring servers that refuse, stay silent or break
 * off, and the TLS tests create a certificate for each case, so the outcome depends only on its
 * name and the CA bundle.
 */
#include "platform/net/curl_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/loopback_servers.h"
#include "net/self_signed_cert.h"
#include "platform/net/block_until_done.h"

namespace zenvor {
namespace {

using test::RunningServer;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

HttpOptions timeouts(long connectMs, long totalMs) {
    HttpOptions o;
    o.connectTimeoutMs = connectMs;
    o.totalTimeoutMs = totalMs;
    return o;
}

HttpOptions trusting(const std::string& caBundle) {
    HttpOptions o;
    o.caBundle = caBundle;
    return o;
}

HttpRequest get(std::string url) { return HttpRequest{HttpRequest::Method::Get, std::move(url), {}}; }

// Returns the reply by value, since the call it came from is released when the function ends.
HttpResponse fetch(HttpClient& client, HttpRequest request) {
    auto call = client.send(std::move(request));
    return blockUntilDone(client, *call, 1);
}

// Routes that echo what arrived, so the checks need no state shared with the server thread.
std::unique_ptr<httplib::Server> echoServer() {
    auto s = std::make_unique<httplib::Server>();
    s->Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("hello " + req.get_header_value("User-Agent"), "text/plain");
    });
    // The parameters arrive decoded, so the JSON shows the values as the server understood them. A
    // repeated key would keep only one value here.
    s->Get("/query", [](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json params = nlohmann::json::object();
        for (const auto& [k, v] : req.params) params[k] = v;
        res.set_content(params.dump(), "application/json");
    });
    s->Get("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("server says no", "text/plain");
    });
    s->Post("/form", [](const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& read) {
        nlohmann::json parts = nlohmann::json::array();
        // httplib calls the first function at the start of each part and the second for its data;
        // returning true keeps the reading going.
        read(
            [&](const httplib::MultipartFormData& f) {
                // An array of pairs keeps the order and repeated names, both of which a JSON
                // object would lose. The value starts empty, so a part without data still shows up
                // as "".
                parts.push_back(nlohmann::json::array({f.name, ""}));
                return true;
            },
            [&](const char* data, size_t n) {
                // One part's data may come in several pieces, so each piece is appended to the
                // last pair.
                parts.back()[1] = parts.back()[1].get<std::string>() + std::string(data, n);
                return true;
            });
        nlohmann::json reply = {{"type", req.get_header_value("Content-Type")}, {"parts", parts}};
        res.set_content(reply.dump(), "application/json");
    });
    return s;
}

class CurlHttpClientTest : public ::testing::Test {
protected:
    // Declared before the client, so the client is destroyed first and never outlives the server
    // it talks to.
    RunningServer<httplib::Server> server{echoServer()};
    CurlHttpClient client{[] {
        // The limits are wide for a loopback server, yet they make a stuck call fail after 10
        // seconds instead of hanging the run.
        HttpOptions o = timeouts(2000, 10000);
        o.userAgent = "ZenvorTest";
        return o;
    }()};
};

TEST_F(CurlHttpClientTest, GetReturnsTheBodyOnlyAfterPoll) {
    auto call = client.send(get(server.url("/hello")));
    // Holds however fast the server is: the client has not been polled since the send, and only
    // polling completes a call.
    EXPECT_FALSE(call->done());

    const HttpResponse& r = blockUntilDone(client, *call, 1);

    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello ZenvorTest");
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, CallsInFlightTogetherAllComplete) {
    auto first = client.send(get(server.url("/hello")));
    auto second = client.send(get(server.url("/fail")));
    auto third = client.send(get(server.url("/hello")));
    // Each wait polls the client that carries all three calls, so the later ones may already be
    // done when their turn comes. The failing call in the middle must not disturb its neighbours.
    blockUntilDone(client, *first, 1);
    blockUntilDone(client, *second, 1);
    blockUntilDone(client, *third, 1);

    EXPECT_TRUE(first->response().ok());
    EXPECT_EQ(second->response().error, "HTTP 500");
    EXPECT_EQ(third->response().body, "hello ZenvorTest");
}

TEST_F(CurlHttpClientTest, PostSendsMultipartTextPartsInOrder) {
    // Chosen to break a careless encoder: an empty value, the separators & and =, a line break
    // followed by dashes that resembles a part boundary, letters outside ASCII, and the name
    // "action" twice.
    const std::vector<HttpPart> parts = {
        {"action", "set_result"}, {"token", ""},        {"code", "Q 1&2=3"},
        {"user_answer", "A *C"},  {"note", "çğış\r\n--x"}, {"action", "again"},
    };
    HttpResponse r = fetch(client, HttpRequest{HttpRequest::Method::Post, server.url("/form"), parts});
    ASSERT_TRUE(r.ok()) << r.error;

    auto echoed = nlohmann::json::parse(r.body);
    EXPECT_THAT(echoed["type"].get<std::string>(), HasSubstr("multipart/form-data"));
    ASSERT_EQ(echoed["parts"].size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(echoed["parts"][i][0], parts[i].name) << "part " << i;
        EXPECT_EQ(echoed["parts"][i][1], parts[i].value) << "part " << i;
    }
}

TEST_F(CurlHttpClientTest, QueryValuesArriveAsTheyWere) {
    // Each character here means something in a URL. The "%25" must arrive as these three
    // characters, so its percent sign has to be encoded once more, and the "+" must not turn into
    // a space.
    const std::string awkward = "a&b#c d+e=f/?%25é";
    HttpResponse r = fetch(client, get(withQuery(server.url("/query"), {{"uid", awkward}, {"k y", "ş"}})));
    ASSERT_TRUE(r.ok()) << r.error;

    nlohmann::json expected = {{"uid", awkward}, {"k y", "ş"}};
    EXPECT_EQ(nlohmann::json::parse(r.body), expected);
}

TEST_F(CurlHttpClientTest, HttpErrorStatusIsAnErrorThatKeepsTheBody) {
    HttpResponse r = fetch(client, get(server.url("/fail")));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "HTTP 500");
    EXPECT_EQ(r.status, 500);
    // The body is kept beside the error, so a caller can still read what the server said about the
    // failure.
    EXPECT_EQ(r.body, "server says no");
}

TEST_F(CurlHttpClientTest, MissingPageIsAnError) {
    HttpResponse r = fetch(client, get(server.url("/nowhere")));
    EXPECT_EQ(r.error, "HTTP 404");
}

TEST(CurlHttpClientFailures, RefusedConnectionEndsWithCurlsMessage) {
    test::RefusingPort port;
    CurlHttpClient client;
    HttpResponse r = fetch(client, get(port.url()));
    EXPECT_THAT(r.error, Not(IsEmpty()));
    // Status 0 tells a call that got no HTTP answer from one that the server answered with an
    // error code.
    EXPECT_EQ(r.status, 0);
}

TEST(CurlHttpClientFailures, ServerThatNeverAnswersTimesOut) {
    test::SilentServer server;
    // Both limits are 300 ms, so the call ends soon whether it is the connection or the answer
    // that fails to come.
    CurlHttpClient client(timeouts(300, 300));
    HttpResponse r = fetch(client, get(server.url()));
    EXPECT_THAT(r.error, HasSubstr("timed out"));
}

TEST(CurlHttpClientFailures, UnsupportedSchemeIsRefused) {
    CurlHttpClient client;
    // curl itself can read local files through this scheme. The empty body below shows that
    // nothing of the file came through.
    HttpResponse r = fetch(client, get("file:///etc/hostname"));
    EXPECT_THAT(r.error, Not(IsEmpty()));
    EXPECT_THAT(r.body, IsEmpty());
}

TEST(CurlHttpClientFailures, ReplyCutShortIsAnError) {
    struct Case {
        const char* name;
        const char* reply;
    };
    // The first reply announces 100 bytes and sends 5; the second sends a chunk of 5 but not the
    // closing chunk of length 0. Both have a status of 200, so only the missing end tells a
    // partial document from a whole one.
    const Case cases[] = {
        {"content-length larger than sent", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
        {"chunked without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
        {"closed before the status line", ""},
    };
    for (const Case& c : cases) {
        test::RawReplyServer server(c.reply);
        CurlHttpClient client(timeouts(2000, 10000));
        HttpResponse r = fetch(client, get(server.url()));
        EXPECT_THAT(r.error, Not(IsEmpty())) << c.name;
    }
}

TEST(CurlHttpClientFailures, DestroyingTheClientEndsItsPendingCalls) {
    test::SilentServer server;
    // Shared ownership lets the call outlive the client, which is destroyed at the end of the
    // inner block. The single poll gets the transfer under way first. The destructor must finish
    // the call, or its holder would wait for a reply that can no longer come.
    std::shared_ptr<HttpCall> call;
    {
        CurlHttpClient client;
        call = client.send(get(server.url()));
        client.poll();
    }
    ASSERT_TRUE(call->done());
    EXPECT_EQ(call->response().error, "Request cancelled");
}

// TLS: peers and host names are verified.
class CurlTlsTest : public ::testing::Test {
protected:
    static std::unique_ptr<httplib::SSLServer> tlsServer(const test::SelfSignedCert& cert) {
        auto s = std::make_unique<httplib::SSLServer>(cert.cert(), cert.key());
        s->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure hello", "text/plain");
        });
        return s;
    }
};

TEST_F(CurlTlsTest, TrustedCertificateForTheHostIsAccepted) {
    test::SelfSignedCert cert("IP:127.0.0.1");
    RunningServer<httplib::SSLServer> server(tlsServer(cert));
    // A self-signed certificate is its own issuer, so its file serves as the CA bundle. Its name
    // must match the address in the URL as well.
    CurlHttpClient client(trusting(cert.pemFile()));
    HttpResponse r = fetch(client, get(server.url("/hello", "https")));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "secure hello");
}

TEST_F(CurlTlsTest, UntrustedCertificateIsRefused) {
    test::SelfSignedCert cert("IP:127.0.0.1");
    RunningServer<httplib::SSLServer> server(tlsServer(cert));
    // Same server and same certificate name as above; only the CA bundle differs, so the refusal
    // comes from the unknown issuer.
    CurlHttpClient client;  // the system's CA bundle
    HttpResponse r = fetch(client, get(server.url("/hello", "https")));
    EXPECT_THAT(r.error, HasSubstr("certificate"));
    EXPECT_THAT(r.body, IsEmpty());
}

TEST_F(CurlTlsTest, CertificateForAnotherHostIsRefused) {
    // The issuer is accepted this time, but the name does not match the address in the URL. Only
    // the host check can refuse this one.
    test::SelfSignedCert cert("DNS:other.test");
    RunningServer<httplib::SSLServer> server(tlsServer(cert));
    CurlHttpClient client(trusting(cert.pemFile()));
    HttpResponse r = fetch(client, get(server.url("/hello", "https")));
    EXPECT_THAT(r.error, HasSubstr("certificate"));
    EXPECT_THAT(r.body, IsEmpty());
}

}  // namespace
}  // namespace zenvor
