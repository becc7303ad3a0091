#include <gtest/gtest.h>

#include "platform/in_page_message.h"

namespace zenvor {
namespace {

TEST(InPageMessage, PathAndDecodedArguments) {
    auto m = ParseInPageMessage(
        "zenvor://login?location=%2Fanasayfa.php&token=ab12&remember=1&username=ay%C5%9Fe&password=a%26b%3Dc+d",
        "http://h/p");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->path, "login");
    EXPECT_EQ(m->arg("location"), "/anasayfa.php");
    EXPECT_EQ(m->arg("token"), "ab12");
    EXPECT_EQ(m->arg("username"), "ay\xC5\x9F" "e");
    EXPECT_EQ(m->arg("password"), "a&b=c+d");  // "+" is a plus, not a blank
    EXPECT_EQ(m->pageUrl, "http://h/p");
}

TEST(InPageMessage, OddShapes) {
    auto bare = ParseInPageMessage("zenvor://qr_cam", "");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "qr_cam");
    EXPECT_TRUE(bare->arguments.empty());

    auto slash = ParseInPageMessage("ZENVOR://app_exit/#top", "");
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash->path, "app_exit");

    auto kept = ParseInPageMessage("zenvor://Login?flag&x=%zz&x=second", "");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->path, "Login");  // case kept: the receiver compares exactly
    EXPECT_TRUE(kept->has("flag"));
    EXPECT_EQ(kept->arg("x"), "%zz");  // bad escape left alone; the first of two counts

    auto noSlashes = ParseInPageMessage("zenvor:Login?Test_No=1", "");
    ASSERT_TRUE(noSlashes);
    EXPECT_EQ(noSlashes->path, "Login");
    EXPECT_EQ(noSlashes->arg("Test_No"), "1");

    EXPECT_FALSE(ParseInPageMessage("http://main.test/login", ""));
    EXPECT_FALSE(ParseInPageMessage("zenvor:/login", ""));
}

TEST(UrlOrigin, Table) {
    struct Row {
        const char* url;
        const char* origin;
    };
    const Row rows[] = {
        {"http://Main.Test:8080/login.php?x=1", "http://main.test:8080"},
        {"http://main.test/", "http://main.test:80"},
        {"https://main.test#f", "https://main.test:443"},
        {"http://user:pw@evil.test:8080/", "http://evil.test:8080"},
        {"http://main.test:8080@evil.test/", "http://evil.test:80"},
        {"http://[::1]:9000/a", "http://[::1]:9000"},
        {"data:text/html,<a href='zenvor://qr_cam'>", ""},
        {"file:///tmp/page.html", ""},
        {"about:blank", ""},
        {"http://:80/", ""},
        {"http://main.test:80x/", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(UrlOrigin(row.url), row.origin) << row.url;
    EXPECT_TRUE(SameOrigin("http://main.test/a", "http://MAIN.test:80"));
    EXPECT_FALSE(SameOrigin("http://main.test:8080/a", "http://main.test:8081"));
    EXPECT_FALSE(SameOrigin("https://main.test/a", "http://main.test"));
    EXPECT_FALSE(SameOrigin("", ""));
}

}  // namespace
}  // namespace zenvor
