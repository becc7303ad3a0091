// The scanning screen keeps every result it could not send and sends it later.
#include <chrono>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/fake_network_status.h"
#include "outbox/outbox.h"
#include "state/screen_texts.h"
#include "scan_screen/scan_fixture.h"

namespace fs = std::filesystem;

namespace zenvor::scan::testing {
namespace {

const char* kStored = R"({"status":true,"message":"","result_id":"7","info":"Sonucunuz kaydedildi."})";

class ScreenOutbox : public ::testing::Test {
protected:
    void SetUp() override {
        // All visits within one test share this folder, so what one screen leaves unsent is there
        // for the next.
        data = fs::temp_directory_path() / ("zenvor-screen-outbox-" + std::to_string(::getpid()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }

    // A visit of the scanning screen with a result on it, as after a read.
    std::unique_ptr<ScanScreen> visit(int dogru) {
        auto screen = std::make_unique<ScanScreen>(Frames{BlankFrame()});
        // The client and the network belong to the fixture and outlive each screen, so requests
        // from several visits add up in one list.
        screen->host.http = &http;
        screen->host.network = &network;
        screen->host.dataFolder = data;
        // An upload id takes two draws, so this is enough for two ids. Building the values from
        // dogru keeps the ids of different visits apart, such as 11 and 1011 against 12 and 1012.
        screen->host.random.values = {dogru, 1000 + dogru, dogru, 2000 + dogru};
        ScanManager& s = screen->open();
        mydata().qr = "ZNV-20-0001";
        s.dogru = dogru;
        s.ogrenci_cevaplari = "A *C";
        s.ogrenci_no = "12345";
        s.sonucPanel->show();
        return screen;
    }
    static std::string part(const HttpRequest& r, const std::string& name) {
        for (const auto& p : r.parts)
            if (p.name == name) return p.value;
        // A missing part gives a readable value that fails the comparison, so the test reports it
        // and carries on.
        return "(none)";
    }
    // Opens the file afresh on each call, so the tests see what is stored on disk and not what the
    // screen remembers.
    std::vector<outbox::PendingUpload> waiting() { return outbox::Outbox(outbox::OutboxFile(data)).pending(); }

    fs::path data;
    FakeHttpClient http;
    FakeNetworkStatus network{true};
};

TEST_F(ScreenOutbox, AFailedSendIsKeptCountedAndSentAgainUnderTheSameUploadId) {
    auto screen = visit(14);
    ScanManager& s = screen->scan();
    EXPECT_EQ(s.optikdurum->text, "");
    http.reply(FakeHttpClient::transportError());
    s.press("sendResult");
    // One frame to send and one to take in the answer.
    screen->frames(2);
    // The message says the result is not lost.
    EXPECT_EQ(s.txtLoading->text, std::string(outbox::kUploadFailedMessage) + "\n" + texts::kKeptForLater);
    EXPECT_EQ(s.optikdurum->text, "Gönderilmeyi bekleyen sonuç: 1");
    ASSERT_EQ(waiting().size(), 1u);
    // Noted now because the entry is gone from the file once the second send succeeds.
    const std::string uploadId = waiting()[0].uploadId;
    EXPECT_EQ(part(http.requests[0], "upload_id"), uploadId);
    EXPECT_EQ(waiting()[0].attempts, 1);

    // Send again: the same entry, not a second one.
    http.reply(FakeHttpClient::ok(kStored));
    ASSERT_TRUE(s.tap("kapatButton"));
    ASSERT_TRUE(s.tap("gonderButton"));
    screen->frames(2);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(part(http.requests[1], "upload_id"), uploadId);
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(s.optikdurum->text, "");
}

// A send with no answer may have stored all the same: before sending again the screen
// asks the report server's list, and a listed result is not sent twice.
TEST_F(ScreenOutbox, ASendAgainAfterNoAnswerAsksTheListFirst) {
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        fs::remove_all(data);
        http.requests.clear();
        // In the listed round the last queued reply is never used. Left in place, it would answer
        // the first send of the next round, which has to time out.
        http.replies.clear();
        auto screen = visit(14);
        ScanManager& s = screen->scan();
        // Both are set before the send: the test number is what the list item's sid is compared
        // with, and the uid goes into the list address checked below.
        mydata().ftest.test_no = "101";
        mydata().uid = "DEV1";
        http.reply(FakeHttpClient::transportError("Timeout was reached"));
        s.press("sendResult");
        screen->frames(2);
        ASSERT_EQ(waiting().size(), 1u);

        const std::time_t now = std::chrono::system_clock::to_time_t(screen->host.clock.now());
        char tarih[32];
        // The list time has no seconds, so it can lie up to 59 seconds before the moment of
        // queuing: 10:15:42 is written as 10:15. The listed round passes only because the
        // comparison allows for that.
        std::strftime(tarih, sizeof tarih, "%d.%m.%Y %H:%M", std::gmtime(&now));
        // The visit sets only dogru, so the wrong and blank counts are 0 here too. The answers and
        // the student number repeat those from visit().
        const std::string item = std::string(R"({"id":"9","dogru":"14","yanlis":"0","bos":"0","sid":"101","tarih":")") +
                                 tarih + R"(","oc":"A *C","ogrenci_no":"12345"})";
        http.reply(FakeHttpClient::ok(std::string(R"({"status":true,"message":"","sonuclar":[)") +
                                      (listed ? item : "") + "]}"));
        http.reply(FakeHttpClient::ok(kStored));
        ASSERT_TRUE(s.tap("kapatButton"));
        ASSERT_TRUE(s.tap("gonderButton"));
        // Four frames instead of two, because the list request and its answer come before a
        // possible upload.
        screen->frames(4);
        ASSERT_GE(http.requests.size(), 2u);
        EXPECT_EQ(http.requests[1].method, HttpRequest::Method::Get);
        EXPECT_NE(http.requests[1].url.find("action=sonuclari_getir&uid=DEV1"), std::string::npos);
        EXPECT_EQ(http.requests.size(), listed ? 2u : 3u);
        EXPECT_TRUE(waiting().empty());
        if (listed) {
            EXPECT_EQ(s.txtLoading->text, outbox::kArrivedAlready);
        }
    }
}

TEST_F(ScreenOutbox, TheNextVisitSendsWhatEarlierOnesLeftOldestFirst) {
    for (int dogru : {11, 12}) {
        auto screen = visit(dogru);
        http.reply(FakeHttpClient::httpError(500));
        // Each round fails with a 500 and then destroys its screen, so the two results survive
        // only in the file.
        screen->scan().press("sendResult");
        screen->frames(2);
    }  // the screen is left with the result unsent
    ASSERT_EQ(waiting().size(), 2u);
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kStored); };
    http.requests.clear();
    auto next = visit(13);
    // The count is already right before the first frame runs, so opening the screen reads it from
    // the file.
    EXPECT_EQ(next->scan().optikdurum->text, "Gönderilmeyi bekleyen sonuç: 2");
    next->frames(6);
    // Two requests and not three: the result 13 now on the screen was never sent by the user, so
    // it is not in the outbox.
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(part(http.requests[0], "question_true"), "11");
    EXPECT_EQ(part(http.requests[1], "question_true"), "12");
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(next->scan().optikdurum->text, "");
}

TEST_F(ScreenOutbox, WithoutANetworkNothingIsTriedUntilItReturns) {
    {
        auto screen = visit(11);
        http.reply(FakeHttpClient::transportError());
        screen->scan().press("sendResult");
        screen->frames(2);
    }
    // Set before the visit, so the new screen never sees a working network until the test turns it
    // on.
    network.reachable = false;
    http.requests.clear();
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kStored); };
    auto next = visit(12);
    next->frames(10);
    EXPECT_TRUE(http.requests.empty());
    network.reachable = true;
    // Three frames are enough to notice the network, send the one stored result and take in the
    // answer. The 12 on the screen was never queued.
    next->frames(3);
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_TRUE(waiting().empty());
}

TEST_F(ScreenOutbox, AFailedSendIsTriedAgainAfterThePauseAndAResendAfterThatStoresOnce) {
    auto screen = visit(14);
    ScanManager& s = screen->scan();
    http.reply(FakeHttpClient::transportError());
    s.press("sendResult");
    screen->frames(2);
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kStored); };
    screen->frames(10);
    EXPECT_EQ(http.requests.size(), 1u);  // not hammered
    // The ten frames above sent nothing because frames alone do not end the pause; moving the
    // clock 31 seconds does.
    screen->host.clock.time += std::chrono::seconds(31);
    screen->frames(3);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(s.optikdurum->text, "");
    // The teacher, not knowing, sends it again: the same upload id, so the server keeps one.
    ASSERT_TRUE(s.tap("kapatButton"));
    ASSERT_TRUE(s.tap("gonderButton"));
    screen->frames(2);
    ASSERT_EQ(http.requests.size(), 3u);
    // The entry was already gone from the file when the teacher sent again, so the screen itself
    // must remember the id of its result.
    EXPECT_EQ(part(http.requests[2], "upload_id"), part(http.requests[0], "upload_id"));
    EXPECT_TRUE(waiting().empty());
}

TEST_F(ScreenOutbox, AScreenLeftWhileItsSendIsOutLeavesTheResultToTheApplication) {
    // One outbox for the whole run, as the application has.
    HeadlessHost run;
    run.http = &http;
    run.network = &network;
    run.dataFolder = data;
    run.random.values = {5, 6};  // the upload id
    // Built after its host is set up and destroyed before it. The screen below gets this same
    // service, so there is one outbox although two senders can act on it.
    outbox::OutboxService app(run.services());
    {
        auto screen = std::make_unique<ScanScreen>(Frames{BlankFrame()});
        screen->host.http = &http;
        screen->host.network = &network;
        screen->host.dataFolder = data;
        screen->appOutbox = &app;
        // The application's sender runs on every screen frame, so it has the chance to send the
        // entry a second time while the screen's own call is still open.
        screen->host.everyFrame = [&app] { app.poll(); };
        ScanManager& s = screen->open();
        s.dogru = 15;
        http.holdCalls = true;  // a server that has not answered yet
        s.press("sendResult");
        screen->frames(5);
        ASSERT_EQ(http.requests.size(), 1u);  // the app's sender left it to the screen
        // The entry counts as waiting even while the screen is sending it, as nothing has
        // confirmed it yet.
        EXPECT_EQ(app.waiting(), 1);
    }  // the screen closes before the reply
    http.holdCalls = false;
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kStored); };
    // Closing the screen gave the entry back, so a single poll sends it, without a wake or a later
    // clock.
    app.poll();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(part(http.requests[1], "upload_id"), part(http.requests[0], "upload_id"));
    // The client has to deliver the answer first; the poll after it then removes the entry.
    http.poll();
    app.poll();
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(app.waiting(), 0);
}

}  // namespace
}  // namespace zenvor::scan::testing
