// The web screen against the reference server on loopback: the sign-in page's reply
// is fed to the fake web view as the navigation the page would make.
#include "web_fixture.h"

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

}  // namespace
}  // namespace zenvor::web::test
