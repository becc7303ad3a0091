// The web screen against the reference server on loopback: the sign-in page's reply
// is fed to the fake web view as the navigation the page would make.
#include "web_fixture.h"

#include "platform/stores/installation_push_client.h"
#include "platform/stores/system_random.h"
#include "server/harness.h"

namespace zenvor::web::test {
namespace {

std::string FirstMessage(const std::string& page, const std::string& path) {
    const std::string prefix = "zenvor://" + path;
    const auto at = page.find(prefix);
    if (at == std::string::npos) return {};
    return page.substr(at, page.find_first_of("'\"<", at) - at);
}

TEST_F(WebScreen, SignsInAtTheReferenceServerAndThenByToken) {
    server::servertest::TestServer server;
    server.addFixture();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    mydata().mainUrl = base;
    open();
    ASSERT_EQ(view().loads.at(0).rfind(base + "/login_mobile.php?ver=2&corporation=12345", 0), 0u);

    httplib::Params form{{"user", "ayse"}, {"password", server::servertest::kPassword}, {"remember", "1"}};
    auto reply = server.client().Post("/login_mobile.php", form);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    const std::string message = FirstMessage(reply->body, "login?");
    ASSERT_FALSE(message.empty()) << reply->body;
    view().navigate(message, base + "/login_mobile.php");

    const std::string token = stored("token");
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(stored("remember"), "1");
    EXPECT_EQ(stored("username"), "ayse");
    EXPECT_EQ(stored("password"), server::servertest::kPassword);
    EXPECT_EQ(view().loads.back(), base + "/anasayfa.php");

    open();  // the next opening signs in by the stored token, which the server accepts
    const std::string address = view().loads.at(0);
    ASSERT_EQ(address.rfind(base + "/controller/action_login_token.php?", 0), 0u);
    auto byToken = server.client().Get(address.substr(base.size()).c_str());
    ASSERT_TRUE(byToken);
    EXPECT_NE(byToken->body.find("zenvor://login2?token=" + token), std::string::npos);
    EXPECT_FALSE(host.log.contains(token));
}

// The desktop has no push service; its stand-in token still registers the
// installation at sign-in, so that an upload shows in the device's list.
TEST_F(WebScreen, ADesktopUploadIsListedUnderTheDeviceAfterSignIn) {
    server::servertest::TestServer server;
    server.addFixture();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    mydata().mainUrl = base;
    static SystemRandom random;
    pushClient = std::make_unique<InstallationPushClient>(host.preferences, random);
    auto& installation = static_cast<InstallationPushClient&>(*pushClient);
    open();
    frames(2);

    httplib::Params form{{"user", "ayse"}, {"password", server::servertest::kPassword}};
    auto reply = server.client().Post("/login_mobile.php", form);
    ASSERT_TRUE(reply);
    view().navigate(FirstMessage(reply->body, "login?"), base + "/login_mobile.php");
    ASSERT_EQ(http.requests.size(), 1u);  // the registration, with the stand-in token
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& p : http.requests[0].parts) parts.emplace_back(p.name, p.value);
    EXPECT_EQ(parts.at(2).second, installation.token());
    auto registered = server.post("/controller/fcm/api.php", parts);
    ASSERT_TRUE(registered);
    EXPECT_NE(registered->body.find("\"status\":true"), std::string::npos) << registered->body;

    auto uploaded = server.post("/controller/soru_havuzu/api.php",
                                {{"action", "set_result"}, {"token", stored("token")}, {"code", "ZNV-20-0001"},
                                 {"student_no", "7"}, {"question_false", "0"}, {"question_true", "1"},
                                 {"question_empty", "19"}, {"question_net", "1.00"}, {"puan", "5.00"},
                                 {"user_answer", "A"}});
    ASSERT_TRUE(uploaded);
    const std::string device = parts.at(3).second;
    auto list = server.client().Get(("/ditrask/api.php?action=sonuclari_getir&uid=" + device).c_str());
    ASSERT_TRUE(list);
    EXPECT_EQ(server::servertest::positions(list->body).at(2).size(), 1u) << list->body;
    EXPECT_FALSE(host.log.contains(installation.token()));
}

TEST(InstallationPushClient, OneTokenPerInstallationThatOutlivesTheProcess) {
    MemoryPreferences one, other;
    SystemRandom random;
    const std::string first = InstallationPushClient(one, random).token();
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(InstallationPushClient(one, random).token(), first);  // the next run
    EXPECT_NE(InstallationPushClient(other, random).token(), first);
    EXPECT_EQ(one.get("fcmToken"), first);

    InstallationPushClient client(one, random);
    std::string received;
    auto id = client.subscribe({[&](const std::string& t) { received = t; }, {}});
    EXPECT_EQ(received, first);
    client.unsubscribe(id);
    EXPECT_TRUE(client.checkAvailability()->result().available);
}

}  // namespace
}  // namespace zenvor::web::test
