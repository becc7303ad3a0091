// The sign-in pages shown in the app's web view and the messages they send.
#include <gtest/gtest.h>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

// Runs a server and its store for each test and checks the sign-in form, the token sign-in, the
// start page and the redirects between them over HTTP. SetUp fills the store before the test body
// runs. Tests send requests through srv.client() or the signIn helper and use srv.store directly
// to open a session or look up a token's user, so a page can be compared with what the store
// holds. Messages for the app are taken out of the page by name with messageArgs.
class ServerSignIn : public ::testing::Test {
protected:
    void SetUp() override { srv.addFixture(); }

    // Sends the form as a browser would: an unticked checkbox is left out of the body, so
    // "remember" is added only when true and never sent as "0". The result holds no response when
    // the request itself fails, so test it before reading the reply.
    httplib::Result signIn(const std::string& user, const std::string& password, bool remember) {
        httplib::Params form{{"user", user}, {"password", password}, {"corporation", "12345"}};
        if (remember) form.emplace("remember", "1");
        return srv.client().Post("/login_mobile.php", form);
    }

    TestServer srv;
};

TEST_F(ServerSignIn, PageIsAFormPostingUserAndPasswordThatKeepsTheInstitution) {
    // The institution number in the query has to come back as a form field, because the form posts
    // to an address without a query and would lose it.
    auto res = srv.client().Get("/login_mobile.php?ver=2&corporation=12345&app_key=com.zenvor.vendramoli");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("<form method=\"post\" action=\"/login_mobile.php\">"), std::string::npos);
    EXPECT_NE(res->body.find("name=\"user\""), std::string::npos);
    EXPECT_NE(res->body.find("name=\"password\" type=\"password\""), std::string::npos);
    EXPECT_NE(res->body.find("name=\"remember\" value=\"1\""), std::string::npos);
    EXPECT_NE(res->body.find("name=\"corporation\" value=\"12345\""), std::string::npos);
}

// The form lets no one type past what the server takes: the longest name the fields
// allow, in characters of three bytes, is refused as a wrong password, not as too long.
TEST_F(ServerSignIn, TheFieldsTakeNoMoreThanTheServerReads) {
    auto res = srv.client().Get("/login_mobile.php");
    ASSERT_TRUE(res);
    // A quarter of the byte limit leaves room for characters that take several bytes. "€" takes
    // three in UTF-8, so the longest name built below fills about three quarters of
    // kMaxFieldBytes.
    const std::string maxLength = std::to_string(kMaxFieldBytes / 4);
    EXPECT_NE(res->body.find("name=\"user\" autocomplete=\"username\" required maxlength=\"" + maxLength + "\""),
              std::string::npos);
    EXPECT_NE(res->body.find("autocomplete=\"current-password\" required maxlength=\"" + maxLength + "\""),
              std::string::npos);
    std::string longest;
    for (std::size_t i = 0; i < kMaxFieldBytes / 4; ++i) longest += "€";
    auto wrong = signIn(longest, longest, false);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 200);
    EXPECT_NE(wrong->body.find("Kullanıcı adı veya şifre hatalı!"), std::string::npos);
}

TEST_F(ServerSignIn, RightPasswordSendsLoginWithTokenStartPageAndRememberChoice) {
    auto res = signIn("ayse", kPassword, false);
    ASSERT_TRUE(res);
    auto args = messageArgs(res->body, "login");
    // Stops the test when no arguments were found, since the find(...)->second calls below would
    // then read past the end of the map.
    ASSERT_FALSE(args.empty()) << res->body;
    EXPECT_EQ(args.find("location")->second, "/anasayfa.php");
    EXPECT_EQ(args.find("remember")->second, "0");
    EXPECT_EQ(args.count("username"), 0u);
    EXPECT_EQ(args.count("password"), 0u);
    // The length alone proves little, so the store is asked whose session the token opens.
    std::string token = args.find("token")->second;
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(srv.store.userForToken(token)->username, "ayse");
    // The page carries a token, so no cache may keep it.
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
}

TEST_F(ServerSignIn, RememberedSignInAlsoHandsOverNameAndPassword) {
    auto args = messageArgs(signIn("ayse", kPassword, true)->body, "login");
    EXPECT_EQ(args.find("remember")->second, "1");
    EXPECT_EQ(args.find("username")->second, "ayse");
    EXPECT_EQ(args.find("password")->second, kPassword);
}

TEST_F(ServerSignIn, EachSignInGetsItsOwnToken) {
    // User and password are the same both times, so a token derived from them alone would come out
    // equal and fail here.
    auto first = messageArgs(signIn("ayse", kPassword, false)->body, "login").find("token")->second;
    auto second = messageArgs(signIn("ayse", kPassword, false)->body, "login").find("token")->second;
    EXPECT_NE(first, second);
}

TEST_F(ServerSignIn, WrongCredentialsShowTheFormAgainWithAMessage) {
    struct Row { const char* name; std::string user, password; };
    // kPassword is right for ayse but not for mehmet. All rows expect the same message, so the
    // reply does not tell an unknown name from a wrong password.
    const Row rows[] = {
        {"wrong password", "ayse", "yanlis"},
        {"other user's password", "mehmet", kPassword},
        {"unknown user", "kimse", kPassword},
        {"empty password", "ayse", ""},
        {"SQL in the name", "ayse' OR '1'='1", "x' OR '1'='1"},
    };
    for (const Row& row : rows) {
        // Asks to be remembered, the case in which a login message would also carry the name and
        // password.
        auto res = signIn(row.user, row.password, true);
        ASSERT_TRUE(res) << row.name;
        EXPECT_EQ(res->body.find("zenvor://login"), std::string::npos) << row.name;
        EXPECT_NE(res->body.find("Kullanıcı adı veya şifre hatalı!"), std::string::npos) << row.name;
        EXPECT_NE(res->body.find("<form"), std::string::npos) << row.name;
        EXPECT_TRUE(res->get_header_value("Set-Cookie").empty()) << row.name;
    }
}

TEST_F(ServerSignIn, FormEchoesTheNameEscaped) {
    auto res = signIn("<script>x</script>", "p", false);
    // The raw tag must be gone and the escaped one present; the first check alone would also pass
    // if the form dropped the name.
    EXPECT_EQ(res->body.find("<script>x</script>"), std::string::npos);
    EXPECT_NE(res->body.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
}

TEST_F(ServerSignIn, TokenSignInAcceptsAValidTokenAndGoesOnToTheStartPage) {
    std::string token = srv.store.openSession(srv.ayse.id);
    auto res = srv.client().Get(
        ("/controller/action_login_token.php?action=token_login&token=" + token + "&corporation=12345").c_str());
    ASSERT_TRUE(res);
    // The message is "login2" here, and it carries the token that was sent, not a new one.
    EXPECT_EQ(messageArgs(res->body, "login2").find("token")->second, token);
    EXPECT_NE(res->body.find("url=/anasayfa.php"), std::string::npos);
    // The app cancels the message's navigation, which also drops a pending refresh.
    EXPECT_NE(res->body.find("setTimeout(function(){window.location.href=\"/anasayfa.php\";},1000)"),
              std::string::npos);
    // The cookie holds the same token, which is what the start page looks for next.
    EXPECT_NE(res->get_header_value("Set-Cookie").find("zenvor_oturum=" + token), std::string::npos);
}

TEST_F(ServerSignIn, TokenSignInRefusesABadTokenWithTheSignInForm) {
    std::string valid = srv.store.openSession(srv.ayse.id);
    // An empty token, a made-up one of 64 characters, one with SQL in it, and a valid one under
    // another action. The last shows that a good token is not enough by itself.
    const std::string rows[] = {
        "/controller/action_login_token.php?action=token_login&token=&corporation=1",
        "/controller/action_login_token.php?action=token_login&token=" + std::string(64, 'a'),
        "/controller/action_login_token.php?action=token_login&token=%27%20OR%201%3D1--",
        "/controller/action_login_token.php?action=other&token=" + valid,
    };
    for (const std::string& path : rows) {
        auto res = srv.client().Get(path.c_str());
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->body.find("zenvor://login2"), std::string::npos) << path;
        EXPECT_NE(res->body.find("<form"), std::string::npos) << path;
        EXPECT_NE(res->body.find("Oturumunuzun süresi dolmuş"), std::string::npos) << path;
    }
}

TEST_F(ServerSignIn, StartPageNeedsTheSessionAndLinksTheAppScreens) {
    auto anonymous = srv.client().Get("/anasayfa.php");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 302);
    EXPECT_EQ(anonymous->get_header_value("Location"), "/login_mobile.php?ver=2");

    std::string token = srv.store.openSession(srv.ayse.id);
    auto c = srv.client();
    // Uses the cookie name that the token sign-in sets, so the two pages have to agree on it.
    auto res = c.Get("/anasayfa.php", {{"Cookie", "zenvor_oturum=" + token}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("Ayşe Yılmaz"), std::string::npos);
    EXPECT_NE(res->body.find("href=\"zenvor://qr_cam\""), std::string::npos);
    EXPECT_NE(res->body.find("href=\"zenvor://optic_read?test_no=201\""), std::string::npos);
    EXPECT_NE(res->body.find("href=\"zenvor://app_exit\""), std::string::npos);
}

TEST_F(ServerSignIn, TheMainAddressLeadsToTheStartPageWhenSignedInElseToTheForm) {
    const std::string token = srv.store.openSession(srv.ayse.id);
    const std::pair<const char*, std::string> rows[] = {
        {"no cookie", ""},
        {"unknown session", "zenvor_oturum=" + std::string(64, 'b')},
        {"signed in", "zenvor_oturum=" + token},
    };
    // Read by the same index as rows, so adding, removing or moving a row there needs the same
    // change here.
    const char* expected[] = {"/login_mobile.php?ver=2", "/login_mobile.php?ver=2", "/anasayfa.php"};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].first);
        httplib::Headers headers;
        // An empty value sends no Cookie header at all, which is a different case from a cookie
        // with an unknown session.
        if (!rows[i].second.empty()) headers.emplace("Cookie", rows[i].second);
        auto res = srv.client().Get("/", headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 302);
        EXPECT_EQ(res->get_header_value("Location"), expected[i]);
    }
}

}  // namespace
}  // namespace zenvor::server::servertest
