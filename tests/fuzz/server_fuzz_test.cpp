// The reference server fed hostile requests from a seeded generator: random
// routes, query values and form parts, garbage request heads over raw sockets,
// and stored rows no request could make. It must answer each with a status of
// its protocol (never a 500), keep every JSON reply parseable, and go on serving.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pugixml.hpp>
#include <set>

#include "fuzz/hostile_text.h"
#include "http/message.h"
#include "server/harness.h"
#include "text.h"
#include "text/html.h"
#include "text/percent.h"

namespace zenvor::server::servertest {
namespace {

using fuzz::HostileText;

// Drives a live test server from three sides: whole requests through an HTTP client, damaged
// request heads over raw sockets, and rows written straight into the store. The random requests
// draw a route, parameter names and values independently and pass each answer to
// expectProtocolReply. The raw sockets discard their answers and only ask at the end whether
// /healthz still works. The store tests write first and then read back through the public routes,
// so what they check is the writing of JSON and XML. A final test needs no server and checks the
// escaping functions directly.
const std::vector<std::string> kGetRoutes = {
    "/login_mobile.php", "/controller/action_login_token.php", "/anasayfa.php", "/vantrel/optik.php",
    "/vantrel/ranker.php", "/ditrask/api.php", "/vantrel/api.php", "/run.php", "/aos-giris.php",
    "/qr/ZNV-20-0001.png", "/qr/x.png", "/healthz", "/", "/yok"};
const std::vector<std::string> kPostRoutes = {
    "/login_mobile.php", "/controller/soru_havuzu/api.php", "/controller/soru_havuzu/api.php/login.php",
    "/controller/fcm/api.php", "/yok"};
// One pool for all the routes, so a request may carry parameters its route has no use for, or the
// same name several times.
const std::vector<std::string> kNames = {
    "action", "token", "code", "student_no", "question_false", "question_true", "question_empty",
    "question_net", "puan", "user_answer", "fcm", "device_id", "os", "uid", "sid", "ilce", "il", "score",
    "d", "y", "b", "oc", "sonuc_id", "user", "password", "remember", "verigonder", "dogru", "bos", "yanlis"};

std::string percentAny(const std::string& text) { return text::PercentEncode(text); }

// ASSERT_TRUE leaves only this helper, so a request without any response is recorded and the
// calling test goes on to its next round. The JSON check compares a prefix, which lets a charset
// follow the media type.
void expectProtocolReply(const httplib::Result& res, const std::string& what) {
    ASSERT_TRUE(res) << what;
    static const std::set<int> allowed = {200, 302, 400, 404, 413, 414};
    EXPECT_TRUE(allowed.count(res->status)) << res->status << " for " << what;
    if (res->get_header_value("Content-Type").rfind("application/json", 0) == 0) {
        // A named result: GCC warns of a discarded parse even when cast to void.
        EXPECT_NO_THROW({ const auto parsed = nlohmann::ordered_json::parse(res->body); }) << what;
    }
}

// gtest builds a new instance for each test, so the server and the token are not shared between
// tests. The session is opened for srv.ayse once addFixture has run.
class FuzzServer : public ::testing::Test {
protected:
    void SetUp() override {
        srv.addFixture();
        token = srv.store.openSession(srv.ayse.id);
    }
    // One value in ten is the live session token, whatever parameter it lands in; the others are
    // up to four hostile pieces and may be empty.
    std::string value(HostileText& gen) {
        if (gen.chance(10)) return token;
        return gen.text(4);
    }
    TestServer srv;
    std::string token;
};

TEST_F(FuzzServer, RandomRequestsGetProtocolAnswers) {
    HostileText gen(424242);
    for (int round = 0; round < 600; ++round) {
        // A new client each round means a connection the server closed after a refusal cannot
        // spoil the next request.
        httplib::Client c = srv.client();
        if (gen.chance(60)) {
            std::string path = kGetRoutes[gen.below(kGetRoutes.size())] + "?";
            // n is drawn once, giving 0 to 7 pairs. About one value in five is pasted in without
            // percent encoding, so an "&" or "#" in it changes how the address divides.
            for (std::size_t i = 0, n = gen.below(8); i < n; ++i)
                path += kNames[gen.below(kNames.size())] + "=" + (gen.chance(80) ? percentAny(value(gen)) : value(gen)) + "&";
            expectProtocolReply(c.Get(path.c_str()), "GET round " + std::to_string(round));
        } else {
            httplib::MultipartFormDataItems items;
            // The two empty strings are the file name and content type, which makes each part a
            // plain form field.
            for (std::size_t i = 0, n = gen.below(12); i < n; ++i)
                items.push_back({kNames[gen.below(kNames.size())], value(gen), "", ""});
            const std::string path = kPostRoutes[gen.below(kPostRoutes.size())];
            expectProtocolReply(c.Post(path.c_str(), items), "POST round " + std::to_string(round));
        }
    }
    // Whatever was stored, the lists and the catalogue still read.
    auto list = srv.client().Get(("/ditrask/api.php?action=sonuclari_getir&uid=" + srv.ayse.uid).c_str());
    ASSERT_TRUE(list);
    // Three top-level values, the third being the list of results.
    EXPECT_EQ(positions(list->body).size(), 3u);
    EXPECT_EQ(srv.client().Get("/healthz")->body, "ok");
}

// The caller owns the descriptor and must close it. The five-second limit applies to each recv and
// keeps a silent server from hanging the test.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

TEST(FuzzServerHeads, GarbageRequestHeadsLeaveTheServerServing) {
    ServerOptions options;
    // Both limits lie below the five seconds connectTo waits, leaving the server time to give up
    // on a request first.
    options.connections.headSeconds = 1;
    options.connections.bodySeconds = 2;
    TestServer srv(":memory:", options);
    HostileText gen(99);
    const std::vector<std::string> seeds = {
        "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /controller/soru_havuzu/api.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
        "boundary=b\r\nContent-Length: 44\r\n\r\n--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--b--\r\n",
        "GET /ditrask/api.php?action=sonuclari_getir&uid=x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
    };
    for (int round = 0; round < 150; ++round) {
        std::string head = gen.mutate(seeds[gen.below(seeds.size())]);
        // Restores a blank line when a mutation removed it, so the head still has an end. Shutting
        // down the sending side after the write then tells the server that no more bytes will
        // come, for instance for a body shorter than announced.
        if (head.find("\r\n\r\n") == std::string::npos) head += "\r\n\r\n";
        const int fd = connectTo(srv.port);
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[4096];
        // Reads until the server closes, an error occurs or the wait runs out. The content is
        // ignored, as a damaged head may rightly get any answer or none.
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        ::close(fd);
    }
    auto res = srv.client().Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ok");
}

// Rows that only an older database, or a fault elsewhere, could hold: the list,
// the deletion and the catalogue still make documents their readers accept.
TEST(FuzzServerWriters, RepliesStayDocumentsWhateverTheStoreHolds) {
    TestServer srv;
    srv.addFixture();
    HostileText gen(5);
    // Goes through the store directly, since values such as broken UTF-8 might be refused on the
    // way in. All 200 rows share one owner, so a single list must return every one of them.
    for (int i = 0; i < 200; ++i) {
        NewResult r;
        r.ownerUid = "cihaz";
        r.sid = gen.text(3);
        r.oc = gen.text(6);
        r.studentNo = gen.text(2);
        r.il = gen.text(1);
        r.ilce = gen.text(1);
        srv.store.addResult(r);
    }
    auto list = srv.client().Get("/ditrask/api.php?action=sonuclari_getir&uid=cihaz");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    auto top = positions(list->body);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[2].size(), 200u);
    const std::string first = top[2][0]["id"];
    auto del = srv.client().Get(("/vantrel/api.php?action=sonuclari_sil&uid=cihaz&sonuc_id=" + first).c_str());
    ASSERT_TRUE(del);
    EXPECT_EQ(positions(del->body).at(0), true);

    // Catalogue text the store accepts comes back field for field.
    std::vector<zenvor::server::Test> tests;
    for (int i = 0; i < 50; ++i) {
        std::string name = gen.text(4);
        // The rule the store is held to: valid UTF-8, no "|" because it separates the fields of a
        // catalogue line, and no control characters. The unsigned char parameter matters: the byte
        // 0xC4 of a Turkish letter is 196 here, but as a signed char it would be -60 and count as
        // a control character. An empty name passes.
        bool plain = isValidUtf8(name) && name.find('|') == std::string::npos &&
                     std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
        if (!plain) {
            // Refused names are tried one at a time, so each must throw by itself; the accepted
            // ones are stored together after the loop.
            EXPECT_THROW(srv.store.addTests({{900 + i, "", "8", name, "u", "k", "b", "ABCDE", 0}}), std::invalid_argument);
            continue;
        }
        tests.push_back({900 + i, "", "8", name, "u", "k", "b", "ABCDE", 0});
    }
    srv.store.addTests(tests);
    auto xml = srv.client().Get("/vantrel/optik.php");
    ASSERT_TRUE(xml);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml->body.c_str())) << "catalogue is not XML";
    std::map<std::string, std::string> names;
    for (auto t : doc.child("data").child("testler").children("test")) {
        const std::string line = t.text().get();
        names[line.substr(0, line.find('|'))] = line;
    }
    for (const auto& t : tests) {
        // A test absent from the catalogue yields an empty line here, so it shows up as a failed
        // comparison. Tests that were not added above are not compared.
        const std::string line = names[std::to_string(t.testNo)];
        EXPECT_EQ(line, std::to_string(t.testNo) + "|8|" + t.testAdi + "|u|k|b|ABCDE");
    }
}

TEST(FuzzServerText, EscapesHoldForAnyText) {
    HostileText gen(3);
    for (int i = 0; i < 3000; ++i) {
        const std::string s = gen.text();
        const std::string html = text::EscapeHtml(s);
        EXPECT_EQ(html.find_first_of("<>\"'"), std::string::npos);
        const std::string pct = text::PercentEncode(s);
        // The round trip must return every byte, NUL and broken UTF-8 included. The check below
        // allows no bare "+" in the encoded form, so a plus sign has to travel as %2B.
        EXPECT_EQ(http::decodeUrl(pct, false), s);  // the server's own decoder
        EXPECT_EQ(pct.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace zenvor::server::servertest
