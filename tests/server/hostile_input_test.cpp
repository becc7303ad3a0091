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

constexpr const char* kApi = "/controller/soru_havuzu/api.php";

using Parts = std::vector<std::pair<std::string, std::string>>;

Parts upload(const std::string& token, const std::string& answers) {
    return {{"action", "set_result"}, {"token", token},          {"code", "ZNV-20-0001"},
            {"student_no", "12345"},  {"question_false", "1"},  {"question_true", "2"},
            {"question_empty", "17"}, {"question_net", "1.75"}, {"puan", "8.75"},
            {"user_answer", answers}};
}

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
        timeval tv{10, 0};  // a fault shows as a read or write that never ends
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    ~RawConnection() { ::close(fd_); }
    void send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // False once the server has closed its side.
    bool sendSome(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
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

class HostileRequests : public ::testing::Test {
protected:
    void SetUp() override {
        srv.addFixture();
        token = srv.store.openSession(srv.ayse.id);
    }
    TestServer srv;
    std::string token;
};

TEST_F(HostileRequests, TextThatIsNotUtf8IsRefusedWhereItComesIn) {
    struct Row { const char* name; std::function<httplib::Result()> send; };
    const Row rows[] = {
        {"ranking answers %FF", [&] {
             return srv.client().Get("/vantrel/ranker.php?uid=c&sid=201&ilce=5&il=34&score=1&d=1&y=0&b=0&oc=%FF");
         }},
        {"ranking device id with an overlong slash", [&] {
             return srv.client().Get("/vantrel/ranker.php?uid=%C0%AF&sid=201&ilce=5&il=34&score=1&d=1&y=0&b=0&oc=A");
         }},
        {"upload answers with a stray byte", [&] { return srv.post(kApi, upload(token, "A\xff" "C")); }},
        {"upload answers with a surrogate", [&] { return srv.post(kApi, upload(token, "\xed\xa0\x80")); }},
        {"sign-in name cut inside a character", [&] {
             return srv.client().Post("/login_mobile.php", "user=%C3&password=x", "application/x-www-form-urlencoded");
         }},
    };
    for (const Row& row : rows) {
        auto res = row.send();
        ASSERT_TRUE(res) << row.name;
        EXPECT_EQ(res->status, 400) << row.name;
    }
    EXPECT_TRUE(srv.store.resultsFor("c").empty());
    EXPECT_TRUE(srv.store.resultsFor(srv.ayse.uid).empty());
    // Turkish text still passes.
    auto fine = srv.post(kApi, upload(token, "ĞÜŞ "));
    ASSERT_TRUE(fine);
    EXPECT_EQ(positions(fine->body).at(0), true);
}

// A database written before input was checked may hold such bytes: the list and
// the deletion still answer, so the bad row can be removed.
TEST_F(HostileRequests, ARowThatIsNotUtf8NeitherBreaksTheListNorBlocksItsDeletion) {
    NewResult bad;
    bad.ownerUid = "cihaz-1";
    bad.sid = "201";
    bad.oc = "A\xff\xfe";
    bad.studentNo = "\xc3";
    if (onPostgres()) {
        // A UTF-8 PostgreSQL database never holds such a row: the engine refuses it.
        EXPECT_THROW(srv.store.addResult(bad), sql::EngineError);
        return;
    }
    const std::int64_t id = srv.store.addResult(bad);

    auto list = srv.client().Get("/ditrask/api.php?action=sonuclari_getir&uid=cihaz-1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    auto top = positions(list->body);
    ASSERT_EQ(top.at(2).size(), 1u);
    EXPECT_EQ(top[2][0]["oc"], "A\xEF\xBF\xBD\xEF\xBF\xBD");  // each bad byte shown as U+FFFD

    auto del = srv.client().Get(
        ("/vantrel/api.php?action=sonuclari_sil&uid=cihaz-1&sonuc_id=" + std::to_string(id)).c_str());
    ASSERT_TRUE(del);
    ASSERT_EQ(del->status, 200);
    EXPECT_EQ(positions(del->body).at(0), true);
    EXPECT_TRUE(srv.store.resultsFor("cihaz-1").empty());
}

// Values within the field limit yet longer than any real one: refused or handled
// alike on every engine, never a server error.
TEST_F(HostileRequests, OverlongIdsAndNamesAreRefusedOrFailAsWrongAlike) {
    // Letters that do not repeat, so that no engine can shrink them by compression.
    std::string longText;
    for (unsigned x = 12345; longText.size() < 3000; x = x * 1103515245u + 12345u) longText += char('a' + (x >> 16) % 26);
    auto rank = srv.client().Get(("/vantrel/ranker.php?uid=" + longText +
                                  "&sid=201&il=34&ilce=5&score=3&d=3&y=0&b=17&oc=A").c_str());
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->status, 400);
    auto place = srv.client().Get(("/vantrel/ranker.php?uid=cihaz&sid=201&il=" + longText +
                                   "&ilce=5&score=3&d=3&y=0&b=17&oc=A").c_str());
    EXPECT_EQ(place->status, 400);
    EXPECT_EQ(srv.store.ranking("201", "34", "5").genelKatilim, 0);

    const std::string token = srv.store.openSession(srv.ayse.id);
    auto reg = srv.post("/controller/fcm/api.php",
                        {{"action", "set_fcm"}, {"token", token}, {"fcm", "f"}, {"device_id", longText}, {"os", "android"}});
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->status, 200);
    EXPECT_EQ(positions(reg->body).at(0), false);

    for (int i = 0; i < 6; ++i) {
        auto signIn = srv.client().Post("/login_mobile.php", httplib::Params{{"user", longText}, {"password", "x"}});
        ASSERT_TRUE(signIn);
        EXPECT_EQ(signIn->status, 200) << i;
    }
}

TEST_F(HostileRequests, ValuesAndBodiesPastTheLimitsAre413AndNothingIsStored) {
    struct Row { const char* name; std::function<httplib::Result()> send; };
    const Row rows[] = {
        {"an answer string of 5000 characters", [&] { return srv.post(kApi, upload(token, std::string(5000, 'A'))); }},
        {"a body of 100 KB", [&] {
             Parts parts = upload(token, "A");
             for (int i = 0; i < 40; ++i) parts.emplace_back("extra" + std::to_string(i), std::string(2500, 'x'));
             return srv.post(kApi, parts);
         }},
        {"a query value of 5000 characters", [&] {
             return srv.client().Get(("/ditrask/api.php?action=sonuclari_getir&uid=" + std::string(5000, 'u')).c_str());
         }},
    };
    for (const Row& row : rows) {
        auto res = row.send();
        ASSERT_TRUE(res) << row.name;
        EXPECT_EQ(res->status, 413) << row.name;
    }
    EXPECT_TRUE(srv.store.resultsFor(srv.ayse.uid).empty());
}

TEST(HostileConnections, AGigabyteAnnouncedIsRefusedWithoutBeingRead) {
    ServerOptions options;
    options.connections.headSeconds = 1;
    TestServer srv(":memory:", options);
    RawConnection c(srv.port);
    c.send("POST /controller/soru_havuzu/api.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n"
           "Content-Type: multipart/form-data; boundary=b\r\n\r\n");
    EXPECT_EQ(c.receive().rfind("HTTP/1.1 413", 0), 0u);
}

// The body is refused, not read through to its end: the server stops reading
// soon after the bound and the sender finds the connection closed.
TEST(HostileConnections, AGigabyteSentIsNotReadThrough) {
    TestServer srv;
    RawConnection c(srv.port);
    c.send("POST /controller/soru_havuzu/api.php HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n"
           "Content-Type: multipart/form-data; boundary=b\r\n\r\n");
    const std::string chunk(64 * 1024, 'x');
    std::size_t sent = 0;
    while (sent < 100u * 1024 * 1024 && c.sendSome(chunk)) sent += chunk.size();
    EXPECT_LT(sent, 100u * 1024 * 1024);
    EXPECT_EQ(c.receive().rfind("HTTP/1.1 413", 0), 0u);
}

TEST(HostileConnections, SlowClientsLeaveWorkersForTheHealthCheck) {
    ServerOptions options;
    // Long enough that, were the slow clients holding every worker, the check
    // below would wait for them and its client time-out would fail the test.
    options.connections.bodySeconds = 120;
    options.connections.headSeconds = 120;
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
    options.connections.bodySeconds = 1;
    options.connections.headSeconds = 1;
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
    Store store({testDatabase(), PasswordCost::minimum()}, clock);
    ZenvorServer second(store, log);
    EXPECT_THROW(second.bind("127.0.0.1", first.port), std::runtime_error);
    EXPECT_EQ(first.client().Get("/healthz")->body, "ok");
}

}  // namespace
}  // namespace zenvor::server::servertest
