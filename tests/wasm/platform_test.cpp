// The browser's platform objects against the stub page: what each asks of the page,
// and what it makes of the page's answers.
#include <chrono>
#include <filesystem>
#include <fstream>

#include <emscripten.h>
#include <gtest/gtest.h>

#include "page_calls.h"
#include "platform/browser/browser_camera_source.h"
#include "platform/browser/browser_http_client.h"
#include "platform/browser/browser_push_client.h"
#include "platform/browser/browser_qr_decoder.h"
#include "platform/browser/browser_stores.h"
#include "platform/browser/browser_web_view.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"

namespace {

using namespace zenvor;
using namespace zenvor::browser;
using wasm_test::TakePageCalls;

// The number the latest call of `name` carried first ("httpSend 7 ..." gives 7).
int IdOf(const std::vector<std::string>& calls, const std::string& name) {
    // Searches from the newest call back. The space after the name keeps a longer name with the
    // same beginning from matching, and stoi stops at the end of the number. Without a match the
    // result is -1, which the tests tell from a real id by asking for at least 1.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->rfind(name + " ", 0) == 0) return std::stoi(it->substr(name.size() + 1));
    return -1;
}

TEST(BrowserHttp, RequestsGoToFetchAndAnswersEndTheCall) {
    // The page's record is shared by all tests in the program, so it is emptied first; otherwise
    // the count of one below could include calls from an earlier test.
    TakePageCalls();
    BrowserHttpClient http(HttpOptions{.connectTimeoutMs = 2000, .totalTimeoutMs = 9000});
    HttpRequest post;
    post.method = HttpRequest::Method::Post;
    post.url = "https://main.example/api";
    // The quote inside the token checks the escaping: t"1 has to reach the page as "t\"1" within
    // the JSON list of parts.
    post.parts = {{"action", "set_result"}, {"token", "t\"1"}};
    auto call = http.send(post);
    const auto calls = TakePageCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("POST https://main.example/api [[\"action\",\"set_result\"],[\"token\",\"t\\\"1\"]] 2000 9000"),
              std::string::npos)
        << calls[0];
    EXPECT_FALSE(call->done());
    // The answer is matched to its call by the id the page was given, not through the client
    // object. A 404 finishes the call and keeps its body, but ok() is false.
    BrowserHttpClient::answer(IdOf(calls, "httpSend"), 404, "yok", "HTTP 404");
    ASSERT_TRUE(call->done());
    EXPECT_EQ(call->response().status, 404);
    EXPECT_EQ(call->response().body, "yok");
    EXPECT_FALSE(call->response().ok());
    BrowserHttpClient::answer(IdOf(calls, "httpSend"), 200, "again", "");  // a second answer finds nothing
    EXPECT_EQ(call->response().body, "yok");
}

TEST(BrowserHttp, ACallStillOutWhenTheClientGoesIsCancelled) {
    std::shared_ptr<HttpCall> call;
    {
        // The client ends with this block while the call lives on outside it. Its destruction has
        // to finish the call, or whoever polls done() would wait for ever.
        BrowserHttpClient http;
        call = http.send({HttpRequest::Method::Get, "https://main.example/x", {}});
    }
    const auto calls = TakePageCalls();
    EXPECT_GE(IdOf(calls, "httpCancel"), 1);
    ASSERT_TRUE(call->done());
    EXPECT_EQ(call->response().error, "Request cancelled");
}

TEST(BrowserCredentials, ValuesAreSealedByThePageOnlyWhenItCan) {
    MemoryLog log;
    TakePageCalls();
    // The token handed to the constructor can be read at once and is not sent to the page again:
    // the record checked below begins with the password.
    SealedCredentialStore sealed({{"token", "abc"}}, true, log);
    EXPECT_EQ(sealed.get("token"), "abc");
    EXPECT_TRUE(sealed.set("password", "gizli"));
    EXPECT_TRUE(sealed.remove("token"));
    EXPECT_EQ(TakePageCalls(), (std::vector<std::string>{"credentialSet password gizli", "credentialRemove token"}));
    EXPECT_FALSE(sealed.get("token").has_value());

    // With false for sealing, set still succeeds and get still returns the value, but only from
    // this object's memory.
    SealedCredentialStore visit({}, false, log);
    EXPECT_TRUE(visit.set("token", "xyz"));
    EXPECT_EQ(visit.get("token"), "xyz");
    EXPECT_TRUE(TakePageCalls().empty()) << "no WebCrypto: nothing written";
    // Plays the page's late report that sealing failed. The log has to name the key and must not
    // contain the value.
    SealedCredentialStore::stored("token", false);
    EXPECT_TRUE(log.contains("\"token\" could not be sealed"));
    EXPECT_FALSE(log.contains("xyz"));
}

TEST(BrowserQr, OneFrameAtATimeAndEachCodeReportedOnce) {
    BrowserQrDecoder decoder;
    std::vector<std::string> found;
    decoder.setOnCodeFound([&](const std::string& t) { found.push_back(t); });
    // A blank picture will do, because the test itself gives the page's answers.
    cv::Mat frame(120, 160, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    TakePageCalls();
    decoder.poll(&frame);  // not started: nothing
    EXPECT_TRUE(TakePageCalls().empty());
    decoder.start();
    decoder.poll(&frame);
    decoder.poll(&frame);  // the first is still with the page
    auto calls = TakePageCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The id belongs to the decoder and not to one frame: the same id answers the second frame
    // further down.
    const int id = IdOf(calls, "qrDecode");
    // An empty answer means no code was seen, and it frees the decoder to send another frame.
    BrowserQrDecoder::find(id)->answered("");
    decoder.poll(&frame);
    EXPECT_EQ(TakePageCalls().size(), 1u) << "no code: the next frame goes";
    BrowserQrDecoder::find(id)->answered("https://main.example/t/42");
    EXPECT_TRUE(found.empty()) << "reported in the screen's next poll, not in the page's answer";
    // The first of these polls hands the code to the callback. The second must neither report it
    // again nor send a frame.
    decoder.poll(&frame);
    decoder.poll(&frame);
    EXPECT_EQ(found, std::vector<std::string>{"https://main.example/t/42"});
    EXPECT_TRUE(decoder.codeFound());
    EXPECT_TRUE(TakePageCalls().empty()) << "no frame while a code waits to be taken";
    // Sending resumes with the next poll, without another start().
    decoder.resetFound();
    decoder.poll(&frame);
    EXPECT_EQ(TakePageCalls().size(), 1u);
}

TEST(BrowserWebView, MessagesCountOnlyFromTheShownPagesSite) {
    MemoryLog log;
    BrowserWebView view(log);
    std::vector<std::string> paths;
    WebView::Events events;
    events.messageReceived = [&](const WebMessage& m) { paths.push_back(m.path + "?" + m.arg("id")); };
    view.setEvents(events);
    // Sets the site that messages are measured against. Only scheme and host matter, so the first
    // row counts although it comes from another path, /portal/list.
    view.load("https://main.example/portal/");
    const struct { const char* url; const char* page; bool counts; } rows[] = {
        {"zenvor://openTest?id=7", "https://main.example/portal/list", true},
        {"zenvor://openTest?id=8", "https://evil.example/", false},
        {"zenvor://openTest?id=9", "http://main.example/", false},  // another scheme is another site
        {"https://main.example/not-a-message", "https://main.example/", false}};
    for (const auto& row : rows) view.message(row.url, row.page);
    EXPECT_EQ(paths, std::vector<std::string>{"openTest?7"});
    TakePageCalls();
    // Such an address runs script instead of showing a page, so load must drop it before anything
    // is asked of the page.
    view.load("javascript:alert(1)");
    EXPECT_TRUE(TakePageCalls().empty()) << "only web pages are loaded";
}

TEST(BrowserCamera, FramesArriveAfterTheCameraOpensAndMirrorWhenAsked) {
    BrowserCameraSource camera(CameraSettings{"0", 1280, 720, 30, false});
    int initialised = 0;
    CameraSource::Events events;
    events.initialized = [&] { ++initialised; };
    camera.setEvents(events);
    TakePageCalls();
    camera.initialize();
    const auto calls = TakePageCalls();
    // The page uses this id to find the source again when it has a frame to deliver.
    const int id = IdOf(calls, "cameraOpen");
    ASSERT_GE(id, 1);
    EXPECT_NE(calls.back().find(" 1280 720 30 false"), std::string::npos) << calls.back();
    EXPECT_EQ(BrowserCameraSource::find(id)->frameBuffer(4, 2), nullptr) << "not open yet";
    // The page opens at 4 by 2 although 1280 by 720 was asked for. The frames below use the size
    // it reported.
    camera.opened(4, 2, false);
    EXPECT_EQ(initialised, 0) << "events wait for the screen's poll";
    camera.poll();
    EXPECT_EQ(initialised, 1);
    EXPECT_TRUE(camera.isPlaying());
    unsigned char* buffer = camera.frameBuffer(4, 2);
    ASSERT_NE(buffer, nullptr);
    // Numbers the 32 bytes in order. Pixel x of the first row starts at byte 4x, so x = 0 holds 0
    // to 3 and x = 3 holds 12 to 15, the value expected at the left edge after mirroring.
    for (int i = 0; i < 4 * 2 * 4; ++i) buffer[i] = static_cast<unsigned char>(i);
    // Marks the buffer as complete; the frame counts as new at the next poll.
    camera.frameWritten(4, 2);
    camera.poll();
    ASSERT_TRUE(camera.didUpdateThisFrame());
    EXPECT_EQ(camera.currentFrame()->at<cv::Vec4b>(0, 0), cv::Vec4b(0, 1, 2, 3));
    // Takes effect on the picture already held, with no poll in between.
    camera.setFlipHorizontal(true);
    EXPECT_EQ(camera.currentFrame()->at<cv::Vec4b>(0, 0), cv::Vec4b(12, 13, 14, 15)) << "the current frame too";
    camera.poll();
    EXPECT_FALSE(camera.didUpdateThisFrame()) << "no new frame written";
    camera.stop();
    // After stop the page gets no buffer to write to, while readers keep the last picture.
    EXPECT_EQ(camera.frameBuffer(4, 2), nullptr);
    EXPECT_NE(camera.currentFrame(), nullptr) << "the last frame stays";
}

TEST(BrowserPush, TheBrowsersSubscriptionWhereThereIsOneElseTheInstallationStandIn) {
    const struct { const char* what; bool pageHasPush; bool subscriptionRefused; bool standIn; } rows[] = {
        {"no push service in this browser", false, false, true},
        {"a push service and a key", true, false, false},
        {"a push service that refuses the subscription", true, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPreferences preferences;
        ScriptedRandom random{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
        // Declared before the push client that is built on it, so it is also destroyed after it.
        InstallationPushClient standIn(preferences, random);
        BrowserPushClient push(standIn);
        TakePageCalls();
        auto check = push.checkAvailability();
        EXPECT_EQ(TakePageCalls(), std::vector<std::string>{"pushCheck"});
        EXPECT_FALSE(check->done()) << "the page answers later";
        BrowserPushClient::availabilityAnswered(row.pageHasPush, row.pageHasPush ? "" : "no push service in this browser");
        ASSERT_TRUE(check->done());
        EXPECT_TRUE(check->result().available) << "the stand-in is always there";
        std::vector<std::string> tokens;
        // Where the page has no push, the token has to come during this call: nothing answers
        // afterwards in that row.
        const auto id = push.subscribe({[&](const std::string& t) { tokens.push_back(t); }, {}});
        if (row.pageHasPush) {
            EXPECT_EQ(TakePageCalls(), std::vector<std::string>{"pushSubscribe"});
            if (row.subscriptionRefused) BrowserPushClient::availabilityAnswered(false, "push subscription refused");
            else BrowserPushClient::tokenAnswered("{\"endpoint\":\"https://push.example/1\"}");
        }
        // Exactly one token in each row: a fallback must not add a second.
        ASSERT_EQ(tokens.size(), 1u);
        if (row.standIn) {
            EXPECT_EQ(tokens[0].size(), 64u) << tokens[0];
            EXPECT_EQ(preferences.get("fcmToken"), tokens[0]);
        } else {
            EXPECT_EQ(tokens[0], "{\"endpoint\":\"https://push.example/1\"}");
        }
        push.unsubscribe(id);
    }
}

}  // namespace

#include "platform/browser/packaged_times.h"

namespace {

TEST(PackagedTimes, ThePackagedFilesGetTheirBuildTimesBack) {
    namespace fs = std::filesystem;
    const fs::path folder = "/tmp/zenvor-wasm-test/packaged";
    // Clears what an earlier run left, since the number of restored files is compared exactly.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Three cases: a file with a valid time in seconds since 1970, a file whose time is not a
    // number, and a time without its file. Only the first is restored and counted; the other two
    // are named in the log.
    std::ofstream(folder / "optikus2") << "db";
    std::ofstream(folder / "optikus2.time") << "1700000000\n";
    std::ofstream(folder / "other") << "x";
    std::ofstream(folder / "other.time") << "yesterday";
    std::ofstream(folder / "gone.time") << "1700000000";
    zenvor::MemoryLog log;
    EXPECT_EQ(zenvor::browser::RestorePackagedTimes(folder, log), 1);
    // The file clock and the system clock may count from different starting points, so ages are
    // compared instead of times. The five seconds allow for the moments between the calls to now()
    // and for rounding.
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(folder / "optikus2");
    const auto expected = std::chrono::system_clock::now() -
                          std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    EXPECT_LT(std::chrono::abs(std::chrono::duration_cast<std::chrono::seconds>(age - expected)).count(), 5);
    EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(folder / "other"), std::chrono::minutes(1))
        << "a bad time leaves the file alone";
    EXPECT_TRUE(log.contains("other.time"));
    EXPECT_TRUE(log.contains("gone.time"));
}

}  // namespace

namespace {

void SetPageCanGoBack(bool can) {
    // The flag arrives in JavaScript as a number, and !! makes it a real boolean.
    EM_ASM({ Module.platform.canGoBack = !!$0; }, can);
}

// The core hears of a load a frame after it, when the frame may have gone on: the page
// is told which of its load answers the history now begins at, never "the page shown".
TEST(BrowserWebView, TheHistoryIsClearedAtThePageLastHeardOf) {
    MemoryLog log;
    BrowserWebView view(log);
    TakePageCalls();
    view.load("https://main.example/login");
    view.loaded(0, "https://main.example/login");
    // A second answer to the same load, as after a redirect from the login page to the start page.
    view.loaded(0, "https://main.example/start");
    view.clearHistory();
    const auto calls = TakePageCalls();
    ASSERT_FALSE(calls.empty());
    // The call names the load's id and the number of its answers heard so far, here 2.
    EXPECT_EQ(calls.back(), "webForgetBefore " + std::to_string(IdOf(calls, "webLoad")) + " 2");
}

// A page the frame shows is one to go back from before its load answer has come (it
// comes a frame after the page finished, a big picture long after it is drawn): a back
// key in between went to the exit question.
TEST(BrowserWebView, BackIsTheFramesAnswerEvenBeforeThePageHasLoaded) {
    MemoryLog log;
    BrowserWebView view(log);
    view.load("https://main.example/login");
    view.loaded(0, "https://main.example/start");
    view.clearHistory();
    // No loaded() follows, so the true below can come only from asking the page and not from
    // counting answers.
    SetPageCanGoBack(true);  // a link followed: the frame shows the next page, still loading
    EXPECT_TRUE(view.canGoBack()) << "back to the start page";
    SetPageCanGoBack(false);
    EXPECT_FALSE(view.canGoBack()) << "at the start page the frame has nothing behind";
}

}  // namespace
