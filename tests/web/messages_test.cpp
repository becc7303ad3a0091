#include "web_fixture.h"

namespace zenvor::web::test {
namespace {

std::string LoginMessage(const std::string& remember, const std::string& extra = "") {
    return std::string("zenvor://login?location=%2Fanasayfa.php&token=") + kToken +
           "&remember=" + remember + extra;
}

TEST_F(WebScreen, LoginNotRememberedStoresTokenButNoPassword) {
    host.preferences.set("username", "eski");
    host.preferences.set("password", "eski-sifre");
    open();
    send(LoginMessage("0"));
    EXPECT_EQ(stored("token"), kToken);
    EXPECT_EQ(stored("location"), "/anasayfa.php");
    EXPECT_EQ(stored("remember"), "0");
    EXPECT_EQ(stored("username"), "<none>");
    EXPECT_EQ(stored("password"), "<none>");
    EXPECT_TRUE(mydata().uygulama_ici_gezinti);
    EXPECT_EQ(mydata().login_ok, 0);  // a page sign-in counts at the next opening
    EXPECT_EQ(mydata().locationUrl, "/anasayfa.php");
    EXPECT_EQ(view().loads.back(), std::string(kMain) + "/anasayfa.php");
    EXPECT_TRUE(http.requests.empty());  // no push token yet

    open();  // back from the scanner: not remembered, so the sign-in page again
    EXPECT_EQ(view().loads, std::vector<std::string>{signInPage()});
}

TEST_F(WebScreen, LoginRememberedStoresCredentialsAndSignsInByTokenNextTime) {
    open();
    send(LoginMessage("1", "&username=ayse&password=gizli%20s%C3%BCt"));
    EXPECT_EQ(stored("remember"), "1");
    EXPECT_EQ(stored("username"), "ayse");
    EXPECT_EQ(stored("password"), "gizli s\xC3\xBCt");

    mydata().runner = std::string(kMain) + "/left-by-scanner.php";
    engine().loadScene("optik_oku");
    frames(1);
    open();
    EXPECT_EQ(view().loads, std::vector<std::string>{tokenSignIn()});
    EXPECT_EQ(mydata().login_ok, 1);
}

TEST_F(WebScreen, LoginWithAPushTokenRegistersIt) {
    host.preferences.set("fcmToken", "fcm-9");
    http.reply(FakeHttpClient::transportError("Could not connect to server"));
    open();
    send(LoginMessage("0"));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].parts[1].value, kToken);  // the new token
    frames(2);
    EXPECT_TRUE(host.log.contains("Could not connect to server"));
}

TEST_F(WebScreen, IncompleteLoginChangesNothing) {
    open();
    const char* rows[] = {
        "zenvor://login?token=abc&remember=0",                    // no location
        "zenvor://login?location=%2Fa.php&remember=0",            // no token
        "zenvor://login?location=%2Fa.php&token=abc",             // no remember
        "zenvor://login?location=%2Fa.php&token=abc&remember=1",  // remembered, no user name
        "zenvor://Login?location=%2Fa.php&token=abc&remember=0",  // wrong case
        "zenvor://LOGIN?location=%2Fa.php&token=abc&remember=0",
        "zenvor://login2?token=abc",
    };
    for (const char* row : rows) {
        send(row);
        EXPECT_EQ(stored("token"), "<none>") << row;
        EXPECT_EQ(view().loads.size(), 1u) << row;
        EXPECT_FALSE(mydata().uygulama_ici_gezinti) << row;
    }
}

TEST_F(WebScreen, MessagesOpenScreensOrQuit) {
    struct Row {
        const char* message;
        const char* scene;  // scene after a frame
        int quits;
    };
    const Row rows[] = {
        {"zenvor://qr_cam", "qr_cam", 0},
        {"zenvor://optic_read?test_no=101", "optik_oku", 0},
        {"zenvor://optic_read", "giris", 0},  // lacks its argument
        {"zenvor://app_exit", "giris", 1},
        {"zenvor://QR_CAM", "giris", 0},
    };
    for (const Row& row : rows) {
        host.device.quits = 0;
        open();
        send(row.message);
        frames(1);
        EXPECT_EQ(sceneName(), row.scene) << row.message;
        EXPECT_EQ(host.device.quits, row.quits) << row.message;
    }
}

TEST_F(WebScreen, MessagesFromOtherSitesAreIgnoredWithoutTheirArguments) {
    open();
    const char* pages[] = {"http://evil.test/x.html", "http://main.test:8081/", "https://main.test:8080/",
                           "data:text/html,hi", "about:blank",
                           "http://main.test.evil.test:8080/", "http://main.test:8080@evil.test/"};
    for (const char* page : pages) {
        view().navigate(LoginMessage("1", "&username=u&password=pw-secret"), page);
        view().navigate("zenvor://app_exit", page);
        view().navigate("zenvor://qr_cam", page);
        frames(1);
        EXPECT_EQ(sceneName(), "giris") << page;
        EXPECT_EQ(host.device.quits, 0) << page;
        EXPECT_EQ(stored("token"), "<none>") << page;
    }
    EXPECT_TRUE(host.log.contains("http://evil.test:80"));
    EXPECT_FALSE(host.log.contains(kToken));
    EXPECT_FALSE(host.log.contains("pw-secret"));
}

TEST_F(WebScreen, TokenAndPasswordNeverReachTheLog) {
    host.preferences.set("fcmToken", "fcm-1");
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok("{}"); };
    open();
    send(LoginMessage("1", "&username=ayse&password=pw-secret"));
    frames(2);
    open();  // signs in by the stored token, whose address carries it
    view().finishLoading();
    frames(2);
    ASSERT_EQ(view().loads.front(), tokenSignIn());
    for (const auto& line : host.log.lines) {
        EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("pw-secret"), std::string::npos) << line.text;
    }
    EXPECT_EQ(screen().debugui->text.find(kToken), std::string::npos);
}

}  // namespace
}  // namespace zenvor::web::test
