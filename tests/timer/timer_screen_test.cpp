// The test timer on the headless engine: counting in frame time, the two pausing
// questions, finishing, and the student sign-in over a fake sign-in server.
#include <gtest/gtest.h>

#include <string>

#include "platform/fakes/fake_http_client.h"
#include "platform/headless/headless_host.h"
#include "results/timer/gettime.h"
#include "state/mydata.h"

namespace zenvor::testing {
namespace {

using timer::gettime;

// Starts each test on the gettime scene with the shared data reset. The scenes sonuc, menu and
// MainMenu are empty and serve only as targets, so a change of scene can be checked by name.
class TimerScreen : public ::testing::Test {
protected:
    TimerScreen() {
        ResetMyData(Settings{});
        RegisterTimerScene(host.registry);
        for (const char* name : {"sonuc", "menu", "MainMenu"}) host.registry.add<Scene>(name);
        host.http = &http;
        host.start("gettime");
    }
    // Asks the host on each call instead of keeping a reference, as some tests start gettime again
    // and need the scene that is current then.
    gettime& Screen() { return host.scene<gettime>(); }
    // Frames of `seconds` each, so long spans stay quick.
    void Run(int frames, double seconds) {
        for (int i = 0; i < frames; ++i) host.engine().step(seconds);
    }
    std::string Shown() { return Screen().time->text; }

    // Declared before host, which holds a pointer to it, so it is destroyed after host.
    FakeHttpClient http;
    HeadlessHost host;
};

// Hours wrap at a full day: 90000 seconds are 86400 + 3600, so the text reads 01:00:00 and the
// rest goes into days. 3725 is 3600 + 2 * 60 + 5, hence 01:02:05.
TEST(TimeDisplay, ShowsHoursMinutesAndSecondsWithinADay) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "00:00:00"}, {59.4, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}, {90000, "01:00:00"}};
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(timer::DisplayText(timer::SpanOfSeconds(seconds)), text);
    }
    EXPECT_EQ(timer::SpanOfSeconds(90000).days, 1);
}

TEST_F(TimerScreen, StartsStoppedAtZeroAndCountsFrameTimeOnceStarted) {
    // Half a second of frames before the start is pressed, none of which may count.
    Run(30, 1.0 / 60);
    EXPECT_EQ(Screen().timer, 0);
    EXPECT_FALSE(Screen().timeStarted);
    Screen().press("timerStart");
    Run(3725, 1.0);
    EXPECT_EQ(Shown(), "01:02:05");
}

TEST_F(TimerScreen, AnHourAtSixtyFramesASecondShowsAnHour) {
    Screen().press("timerStart");
    host.runner().seconds(3600);
    EXPECT_EQ(Shown(), "01:00:00");
    // The hour is a sum of many small frame times, so rounding errors add up. The tolerance is
    // little more than one frame at sixty a second, about 0.017, yet the text above must already
    // have reached the full hour.
    EXPECT_NEAR(Screen().timer, 3600, 0.02);
}

// Asking stops the count and cancelling lets it run on at once. The 100 seconds spent on the
// question are left out: 65 + 10 gives 75 seconds, shown as 00:01:15.
TEST_F(TimerScreen, CancellingTheFinishQuestionResumesFromThePausedValue) {
    Screen().press("timerStart");
    Run(65, 1.0);
    Screen().press("isBitir");
    EXPECT_TRUE(Screen().cgBitirme->shown());
    Run(100, 1.0);
    EXPECT_EQ(Shown(), "00:01:05");  // standing while asked
    Screen().press("isBitirVazgec");
    EXPECT_FALSE(Screen().cgBitirme->shown());
    Run(10, 1.0);
    EXPECT_EQ(Shown(), "00:01:15");
}

// Cancelling here only hides the question, unlike the finish question, which resumes by itself.
// The 50 seconds after it change nothing; a new timerStart goes on from 20 and reaches 25.
TEST_F(TimerScreen, CancellingTheLeaveQuestionKeepsTheTimeStandingUntilStarted) {
    Screen().press("timerStart");
    Run(20, 1.0);
    Screen().press("GeriButton");
    EXPECT_TRUE(Screen().cgCikis->shown());
    Screen().press("CikisVazgec");
    EXPECT_FALSE(Screen().cgCikis->shown());
    Run(50, 1.0);
    EXPECT_EQ(Shown(), "00:00:20");
    Screen().press("timerStart");
    Run(5, 1.0);
    EXPECT_EQ(Shown(), "00:00:25");
}

TEST_F(TimerScreen, FinishingOpensTheResultReviewAndLeavingOpensTheHomeScreen) {
    Screen().press("timerStart");
    Run(5, 1.0);
    EXPECT_TRUE(Screen().tap("bitirButton"));
    EXPECT_TRUE(Screen().tap("bitirEvet"));
    // One frame lets the engine carry out the change of scene before its name is read.
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "sonuc");

    // The first half ended on sonuc, so the timer scene has to be started again for the leave
    // question.
    host.start("gettime");
    EXPECT_TRUE(Screen().tap("geriButton"));
    EXPECT_TRUE(Screen().tap("cikisEvet"));
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "menu");
}

TEST_F(TimerScreen, ASignInReplyWithOkStoresTheUserIdAndOpensTheMainMenu) {
    // The space and the & test the escaping: they must arrive as %20 and %26, since a bare & would
    // end the verigonder value and cut the code short.
    Screen().widget<TextInput>("ogrenciKodu").text = "KOD 2001&x";
    // Set up before the tap, because the tap itself sends the request.
    http.reply(FakeHttpClient::ok("OK|42"));
    EXPECT_TRUE(Screen().tap("girisButton"));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.lastRequest().url, "http://127.0.0.1:8080/aos-giris.php?ogrenci&verigonder=KOD%202001%26x");
    EXPECT_TRUE(host.log.contains(http.lastRequest().url));
    // The request is already out after the tap; these frames let the scene take in the reply.
    host.runner().frames(2);
    EXPECT_EQ(host.preferences.values.at("uid"), "42");
    EXPECT_EQ(host.preferences.values.at("tur"), "ogrenci");
    EXPECT_TRUE(host.log.contains("WWW Ok! - result: OK|42"));
    EXPECT_EQ(host.engine().currentSceneName(), "MainMenu");
}

TEST_F(TimerScreen, SignInRepliesThatStoreNothing) {
    const std::string refused = "Giriş yapılamadı: öğrenci kodunuzu kontrol edin.";
    const std::string unreachable = "Sunucuya ulaşılamadı: internet bağlantınızı kontrol edin.";
    // Each row holds a name, the reply, a line expected in the log and the message shown. A reply
    // that arrives without a usable id points to the code, while a failed transfer or HTTP status
    // points to the connection. In the last row the status outweighs the body, so "OK|7" with a
    // 500 signs nobody in.
    const std::vector<std::tuple<std::string, HttpResponse, std::string, std::string>> cases = {
        {"refused", FakeHttpClient::ok("HATA|Öğrenci kodu geçersiz."), "gelenveri : HATA|Öğrenci kodu geçersiz.",
         refused},
        {"OK without a bar", FakeHttpClient::ok("OK"), "sign-in reply without a user id: OK", refused},
        {"OK with an empty id", FakeHttpClient::ok("OK|"), "sign-in reply without a user id: OK|", refused},
        {"no connection", FakeHttpClient::transportError("Connection refused"), "WWW Error: Connection refused",
         unreachable},
        {"HTTP error with OK body", FakeHttpClient::httpError(500, "OK|7"), "WWW Error: HTTP 500", unreachable},
    };
    for (const auto& [name, reply, logged, said] : cases) {
        SCOPED_TRACE(name);
        // A fresh start for each row, so the message is not left over from the row before.
        host.start("gettime");
        http.reply(reply);
        Screen().verigonder("KOD-2001");
        host.runner().frames(2);
        EXPECT_TRUE(host.log.contains(logged));
        EXPECT_FALSE(host.preferences.has("uid"));
        EXPECT_FALSE(host.preferences.has("tur"));
        EXPECT_EQ(host.engine().currentSceneName(), "gettime");
        EXPECT_EQ(Screen().widget<Label>("girisDurum").text, said);
    }
}

TEST_F(TimerScreen, AnEmptyCodeAsksForOneAndSendsNothing) {
    // A code of nothing but spaces counts as empty.
    for (const std::string code : {"", "   "}) {
        SCOPED_TRACE("\"" + code + "\"");
        host.start("gettime");
        Screen().widget<TextInput>("ogrenciKodu").text = code;
        EXPECT_TRUE(Screen().tap("girisButton"));
        host.runner().frames(2);
        // Both rows share one client, so a request sent in the first would show up in the second
        // as well.
        EXPECT_TRUE(http.requests.empty());
        EXPECT_EQ(Screen().widget<Label>("girisDurum").text, "Önce öğrenci kodunuzu yazın.");
        EXPECT_EQ(host.engine().currentSceneName(), "gettime");
    }
}

// Anything from a second bar on is dropped, so "OK|1002|extra" still gives 1002.
TEST(SignInReply, TheUserIdIsThePieceAfterTheFirstBar) {
    EXPECT_EQ(timer::ReadSignInReply("OK|1002").userId, "1002");
    EXPECT_EQ(timer::ReadSignInReply("OK|1002|extra").userId, "1002");
    EXPECT_FALSE(timer::ReadSignInReply("HATA|x").accepted);
}

}  // namespace
}  // namespace zenvor::testing
