#include "web_fixture.h"

#include "web/web_addresses.h"

namespace zenvor::web::test {
namespace {

TEST(ChooseStartAddress, Table) {
    struct Row {
        const char* name;
        int login_ok;
        bool signedIn;
        const char* token;
        const char* remember;
        const char* expect;  // "page", "token" or "runner"
        bool signsInByToken;
        bool setsSignedIn;
    };
    const Row rows[] = {
        {"first run", 0, false, "", "", "page", false, false},
        {"remembered", 0, false, "t", "1", "token", true, true},
        {"token not remembered", 0, true, "t", "0", "page", false, false},
        {"remembered without token", 0, false, "", "1", "page", false, false},
        {"again after token sign-in", 1, true, "t", "0", "token", true, false},
        {"signed in, token gone", 1, true, "", "1", "runner", false, false},
        {"not signed in this run", 1, false, "t", "1", "runner", false, false},
    };
    MyData state;
    state.mainUrl = "http://m";
    state.loginUrl = "/login";
    state.kurumkodu = "12345";
    state.runner = "http://m/left-by-scanner";
    for (const Row& row : rows) {
        state.login_ok = row.login_ok;
        state.uygulama_ici_gezinti = row.signedIn;
        const StartAddress got = ChooseStartAddress(state, row.token, row.remember);
        const std::string expect = std::string(row.expect) == "page"    ? SignInPageAddress(state)
                                   : std::string(row.expect) == "token" ? TokenSignInAddress(state, row.token)
                                                                        : state.runner;
        EXPECT_EQ(got.runner, expect) << row.name;
        EXPECT_EQ(got.signsInByToken, row.signsInByToken) << row.name;
        EXPECT_EQ(got.setsSignedIn, row.setsSignedIn) << row.name;
    }
}

TEST(StartPageAddress, StaysOnTheMainServer) {
    MyData state;
    state.mainUrl = "http://127.0.0.1:8080";
    struct Row { const char* location; const char* expect; };
    const Row rows[] = {
        {"/anasayfa.php", "http://127.0.0.1:8080/anasayfa.php"},
        {"/a/b.php?x=1#y", "http://127.0.0.1:8080/a/b.php?x=1#y"},
        {"@evil.example/", "http://127.0.0.1:8080/"},
        {"//evil.example/", "http://127.0.0.1:8080/"},
        {"/\\evil.example/", "http://127.0.0.1:8080/"},
        {":8081/other-port", "http://127.0.0.1:8080/"},
        {".evil.example/", "http://127.0.0.1:8080/"},
        {"/x\ty", "http://127.0.0.1:8080/"},
        {"", "http://127.0.0.1:8080/"},
    };
    for (const Row& row : rows) EXPECT_EQ(StartPageAddress(state, row.location), row.expect) << row.location;
}

TEST(TokenSignInAddress, StoredValuesCannotAddArguments) {
    MyData state;
    state.mainUrl = "http://m";
    state.kurumkodu = "12345";
    EXPECT_EQ(TokenSignInAddress(state, "ab&corporation=9"),
              "http://m/controller/action_login_token.php?action=token_login&token=ab%26corporation%3D9"
              "&corporation=12345");
    EXPECT_EQ(LoggableAddress("http://m/a.php?token=x#y"), "http://m/a.php");
}

TEST_F(WebScreen, FirstRunLoadsTheSignInPageFullScreen) {
    open();
    ASSERT_NE(views.current, nullptr);
    EXPECT_EQ(view().loads, std::vector<std::string>{signInPage()});
    EXPECT_EQ(mydata().runner, signInPage());
    EXPECT_TRUE(view().shown);
    EXPECT_DOUBLE_EQ(view().lastTransition, 0.4);
    EXPECT_EQ(view().frame.width, host.device.screenWidth());
    EXPECT_EQ(view().frame.height, host.device.screenHeight());
    EXPECT_EQ(mydata().login_ok, 0);
    EXPECT_TRUE(http.requests.empty());
}

TEST_F(WebScreen, RememberedTokenSignsInAndRegistersThePushToken) {
    host.preferences.set("token", kToken);
    host.preferences.set("remember", "1");
    host.preferences.set("fcmToken", "fcm-1");
    http.reply(FakeHttpClient::ok(R"({"status":true,"message":"Cihaz kaydedildi."})"));
    open();
    EXPECT_EQ(view().loads, std::vector<std::string>{tokenSignIn()});
    EXPECT_EQ(mydata().login_ok, 1);
    EXPECT_TRUE(mydata().uygulama_ici_gezinti);
    ASSERT_EQ(http.requests.size(), 1u);
    frames(2);
    EXPECT_TRUE(host.log.contains(R"(token gönderim sonucu   : {"status":true)"));
}

TEST_F(WebScreen, RunnerLeftByAnotherScreenIsLoadedOnlyWithoutAStoredToken) {
    open();  // sign-in page; then a sign-in by token happened earlier in this run
    mydata().login_ok = 1;
    mydata().uygulama_ici_gezinti = true;
    mydata().runner = std::string(kMain) + "/sonuc.php";
    open();
    EXPECT_EQ(view().loads, std::vector<std::string>{std::string(kMain) + "/sonuc.php"});

    host.preferences.set("token", kToken);
    mydata().runner = std::string(kMain) + "/sonuc.php";
    open();
    EXPECT_EQ(view().loads, std::vector<std::string>{tokenSignIn()});
}

TEST_F(WebScreen, WithoutAWebViewShowsAMessage) {
    withWebView = false;
    open();
    EXPECT_EQ(screen().txtLoading->text, kNoWebViewMessage);
    EXPECT_TRUE(host.log.contains("no web view"));
    engine().backKey();  // nothing to go back in
}

TEST_F(WebScreen, CoverHidesWhenAPageFinishes) {
    open();
    EXPECT_TRUE(screen().cgPanel->shown());
    frames(30);
    EXPECT_TRUE(screen().cgPanel->shown());  // only a finished page hides it
    view().finishLoading(200);
    EXPECT_FALSE(screen().cgPanel->shown());
    screen().cgPanel->show();
    view().finishLoading(404);
    EXPECT_FALSE(screen().cgPanel->shown());
}

// No server answered: the view's own error page says nothing a user can act on, so the
// screen says what happened and offers the same page again or the home screen.
TEST_F(WebScreen, APageThatCannotBeReachedSaysSoAndOffersToTryAgain) {
    open();
    view().failLoading();
    EXPECT_TRUE(screen().cgHata->shown());
    EXPECT_FALSE(view().shown);
    EXPECT_FALSE(screen().cgPanel->shown());
    EXPECT_TRUE(host.log.contains("giris: no answer from " + std::string(kMain)));

    EXPECT_TRUE(screen().tap("btnTekrar"));
    EXPECT_FALSE(screen().cgHata->shown());
    EXPECT_TRUE(view().shown);
    EXPECT_TRUE(screen().cgPanel->shown()) << "loading again";
    EXPECT_EQ(view().loads, (std::vector<std::string>{signInPage(), signInPage()}));
    view().finishLoading(200);
    EXPECT_FALSE(screen().cgHata->shown());

    // Failed again: back asks whether to leave, and "stay" comes back to the message.
    view().failLoading();
    engine().backKey();
    EXPECT_FALSE(screen().cgHata->shown());
    EXPECT_TRUE(screen().cgCikis->shown());
    EXPECT_TRUE(screen().tap("btnHayir"));
    EXPECT_TRUE(screen().cgHata->shown());
    EXPECT_FALSE(view().shown) << "the view holds no page to come back to";
    EXPECT_TRUE(screen().tap("btnHataAnaSayfa"));
    frames(1);
    EXPECT_EQ(sceneName(), "menu");
}

// A server that takes the connection and never answers: no hang under "Yükleniyor...".
TEST_F(WebScreen, APageThatNeverFinishesCountsAsUnreachable) {
    open();
    frames(static_cast<int>(kPageTimeoutSeconds * 60) - 10);
    EXPECT_FALSE(screen().cgHata->shown());
    frames(20);
    EXPECT_TRUE(screen().cgHata->shown());
    EXPECT_FALSE(view().shown);

    // A page that finishes in time is left alone, and so is the time after it.
    EXPECT_TRUE(screen().tap("btnTekrar"));
    frames(60);
    view().finishLoading(200);
    frames(static_cast<int>(kPageTimeoutSeconds * 60) + 10);
    EXPECT_FALSE(screen().cgHata->shown());
    EXPECT_TRUE(view().shown);
}

TEST_F(WebScreen, BackKeyGoesBackThenAsksToQuit) {
    open();
    view().navigate(std::string(kMain) + "/anasayfa.php");
    engine().backKey();
    EXPECT_EQ(view().currentUrl(), signInPage());
    EXPECT_TRUE(view().shown);

    engine().backKey();  // first page: the exit question
    EXPECT_FALSE(view().shown);
    EXPECT_TRUE(screen().cgCikis->shown());

    EXPECT_TRUE(screen().tap("btnHayir"));
    EXPECT_TRUE(view().shown);
    EXPECT_FALSE(screen().cgCikis->shown());

    view().pressBack();  // the view's own back key reaches the same question
    EXPECT_FALSE(view().shown);
    EXPECT_TRUE(screen().tap("btnEvet"));
    EXPECT_EQ(host.device.quits, 1);
}

}  // namespace
}  // namespace zenvor::web::test

namespace zenvor::web::test {
namespace {

// After a sign-in the pages that led to it lie behind: back from the start page asks
// the exit question, by the password form (whose sent page would be sent again) or by
// the stored token (whose page would pass through to the start page again).
TEST_F(WebScreen, BackFromTheStartPageAfterASignInAsksToQuit) {
    struct Case {
        const char* name;
        const char* message;
    };
    const std::string form = std::string(kMain) + "/login_mobile.php";
    for (const Case& c : {Case{"password", "zenvor://login?location=%2Fanasayfa.php&token=t&remember=0"},
                          Case{"token", "zenvor://login2"}}) {
        SCOPED_TRACE(c.name);
        open();
        view().navigate(form);  // the form sent: its answer page says "login"
        view().navigate(c.message, form);
        view().events.pageFinished(200, form);  // the answer page finishing late changes nothing
        EXPECT_EQ(view().clears, 0);
        // The password's start page is loaded by the screen, the token's by the page.
        if (std::string(c.name) == "token") view().navigate(std::string(kMain) + "/anasayfa.php");
        view().finishLoading();  // the start page
        EXPECT_EQ(view().clears, 1);
        EXPECT_EQ(view().history, std::vector<std::string>{std::string(kMain) + "/anasayfa.php"});

        engine().backKey();
        EXPECT_TRUE(screen().cgCikis->shown());
        EXPECT_FALSE(view().shown);
        // The question stands alone: no loading cover, no status line under it.
        EXPECT_FALSE(screen().cgPanel->active);
        EXPECT_FALSE(screen().debugui->active);
        engine().backKey();  // back again: to the page
        EXPECT_TRUE(view().shown);
        EXPECT_TRUE(screen().cgPanel->active);
        EXPECT_TRUE(screen().debugui->active);
        // A later page does not start the history again.
        view().navigate(std::string(kMain) + "/sonuclar.php");
        view().finishLoading();
        EXPECT_EQ(view().clears, 1);
    }
}

}  // namespace
}  // namespace zenvor::web::test
