// The outbox file and its sender over a fake HTTP client.
#include "outbox/outbox.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/fixed_clock.h"
#include "outbox/outbox_sender.h"

namespace fs = std::filesystem;

namespace zenvor::outbox {
namespace {

const char* kStored = R"({"status":true,"message":"","result_id":"7","info":"Sonucunuz kaydedildi."})";
const char* kRefused = R"({"status":false,"message":"Bu QR koda ait test bulunamadı."})";

ResultUpload Result(int dogru) { return {dogru, 3, 1, dogru - 0.75, 50.0 / 3, "AB *", "12 45"}; }

class OutboxStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is only named and emptied here, not created, because the first test needs it
        // missing. The process id keeps runs on one machine apart.
        dir = fs::temp_directory_path() / ("zenvor-outbox-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1735000000))};
};

TEST_F(OutboxStore, AResultOutlivesTheProcessExactlyAsItWasQueued) {
    const fs::path file = OutboxFile(dir / "data");
    EXPECT_EQ(file, dir / "data" / "outbox.sqlite");
    {
        Outbox outbox(file);  // creates the missing data folder
        outbox.add("ZNV-20-0001", Result(16), "u1", clock.now());
    }
    // The first Outbox has gone out of scope by now, so everything checked below was read back
    // from disk.
    Outbox reopened(file);
    const auto pending = reopened.pending();
    ASSERT_EQ(pending.size(), 1u);
    const PendingUpload& p = pending[0];
    EXPECT_EQ(p.uploadId, "u1");
    EXPECT_EQ(p.code, "ZNV-20-0001");
    EXPECT_EQ(p.queuedAt, 1735000000);
    EXPECT_EQ(p.result.dogru, 16);
    EXPECT_EQ(p.result.yanlis, 3);
    EXPECT_EQ(p.result.bos, 1);
    EXPECT_EQ(p.result.net, 16 - 0.75);
    EXPECT_EQ(p.result.puan, 50.0 / 3);  // bit for bit, not rounded to the two decimals sent
    EXPECT_EQ(p.result.ogrenci_cevaplari, "AB *");
    EXPECT_EQ(p.result.ogrenci_no, "12 45");
    EXPECT_EQ(p.attempts, 0);
}

TEST_F(OutboxStore, OldestFirstFailuresCountedAndRemovalIsFinal) {
    Outbox outbox(":memory:");
    const auto a = outbox.add("c", Result(1), "a", clock.now());
    const auto b = outbox.add("c", Result(2), "b", clock.now());
    // Each failure adds one to attempts and replaces lastError. Neither moves the entry: a is
    // still listed ahead of b.
    outbox.noteFailure(a.id, "Could not connect to server");
    outbox.noteFailure(a.id, "HTTP 500");
    auto pending = outbox.pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].uploadId, "a");
    EXPECT_EQ(pending[0].attempts, 2);
    EXPECT_EQ(pending[0].lastError, "HTTP 500");
    outbox.remove(a.id);
    outbox.remove(a.id);  // a second removal (sent twice) changes nothing
    EXPECT_EQ(outbox.count(), 1);
    EXPECT_FALSE(outbox.find(a.id));
    EXPECT_EQ(outbox.find(b.id)->uploadId, "b");
}

TEST_F(OutboxStore, TheRequestCarriesTheUploadIdAfterTheUsualParts) {
    Outbox outbox(":memory:");
    const auto p = outbox.add("ZNV-20-0001", Result(16), "0123abcd", clock.now());
    const HttpRequest r = BuildPendingUpload("http://x/api.php", "tok", p);
    // Ten usual parts come first, with the token second. The score goes out as "16.67" although
    // the store keeps it in full. Sender::sentIds relies on the upload id being last.
    ASSERT_EQ(r.parts.size(), 11u);
    EXPECT_EQ(r.parts[0].value, "set_result");
    EXPECT_EQ(r.parts[8].name, "puan");
    EXPECT_EQ(r.parts[8].value, "16.67");
    EXPECT_EQ(r.parts[10].name, "upload_id");
    EXPECT_EQ(r.parts[10].value, "0123abcd");
}

TEST(UploadId, ThirtyTwoHexDigitsFromTwoDrawsOfTheRandomSource) {
    // Each draw becomes sixteen digits, so 0x1f is padded with fourteen zeros; without them the id
    // would be only 18 digits long.
    ScriptedRandom random{0x0123456789abcdef, 0x1f};
    EXPECT_EQ(NewUploadId(random), "0123456789abcdef000000000000001f");
    EXPECT_TRUE(random.values.empty());
}

class Sender : public ::testing::Test {
protected:
    // The sender calls this through its callback, so a test can change the token between two
    // sends. The list address is empty, so a resend here is simply another upload.
    UploadTarget target() { return {"http://main/api.php", token, {}}; }
    void step(bool reachable = true) {
        // Answers are delivered before the sender runs, so one step can take in the reply to the
        // last request and send the next.
        http.poll();
        sender.poll(reachable);
    }
    std::vector<std::string> sentIds() {
        std::vector<std::string> ids;
        for (const auto& r : http.requests) ids.push_back(r.parts.back().value);
        return ids;
    }

    FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1735000000))};
    Outbox outbox{":memory:"};
    FakeHttpClient http;
    std::string token = "tok";
    std::vector<UploadReply::Outcome> outcomes;
    // Declared after the outbox, client, clock and token it works with, so it is built after them
    // and destroyed before them. The 30 is the pause in seconds after a failure.
    OutboxSender sender{outbox, http, clock, [this] { return target(); },
                        OutboxSenderOptions{30}};
    void SetUp() override {
        sender.onReply = [this](const PendingUpload&, const UploadReply& r, const HttpResponse&) {
            outcomes.push_back(r.outcome);
        };
    }
};

TEST_F(Sender, DrainsOldestFirstOneAtATimeAndReadsTheTokenWhenSending) {
    outbox.add("c", Result(1), "first", clock.now());
    outbox.add("c", Result(2), "second", clock.now());
    http.reply(FakeHttpClient::ok(kStored));
    http.reply(FakeHttpClient::ok(kRefused));
    sender.wake();
    step();
    EXPECT_EQ(http.requests.size(), 1u);  // the second waits for the first's answer
    token = "tok-2";
    // The first of these steps takes in the stored reply and sends the second entry, the next
    // takes in the refusal, and the last two show that nothing more goes out.
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(http.requests[1].parts[1].value, "tok-2");
    EXPECT_EQ(outcomes, (std::vector{UploadReply::Outcome::Stored, UploadReply::Outcome::Refused}));
    // The refused one stays (a session may have run out), and is not sent again in this pass.
    EXPECT_EQ(outbox.count(), 1);
    EXPECT_EQ(outbox.pending()[0].uploadId, "second");
    EXPECT_EQ(outbox.pending()[0].lastError, "Bu QR koda ait test bulunamadı.");
    EXPECT_EQ(sender.waiting(), 1);
    // Idle means this pass has nothing left to send, while waiting() still counts the refused
    // entry.
    EXPECT_TRUE(sender.idle());
    EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(Sender, EveryKindOfFailureKeepsTheResultAndPausesTheSender) {
    // Even valid JSON with status false counts as a failure when it has no message, and pauses the
    // sender as a lost connection does.
    const std::pair<const char*, HttpResponse> rows[] = {
        {"no connection", FakeHttpClient::transportError()},
        {"time-out", FakeHttpClient::transportError("Timeout was reached")},
        {"server error", FakeHttpClient::httpError(500)},
        {"not JSON", FakeHttpClient::ok("<html>bakım</html>")},
        {"refusal without its text", FakeHttpClient::ok(R"({"status":false})")},
    };
    for (const auto& [name, reply] : rows) {
        SCOPED_TRACE(name);
        // A box, client and sender for each row keep one row's pause out of the next. The shared
        // clock stands still, so no pause can run out during the polls below.
        Outbox box(":memory:");
        FakeHttpClient client;
        OutboxSender s(box, client, clock, [this] { return target(); });
        box.add("c", Result(1), "only", clock.now());
        client.reply(reply);
        client.reply(FakeHttpClient::ok(kStored));
        s.poll();
        client.poll();
        s.poll();
        EXPECT_EQ(box.count(), 1);
        EXPECT_EQ(box.pending()[0].attempts, 1);
        EXPECT_EQ(s.waiting(), 1);
        for (int i = 0; i < 5; ++i) s.poll();
        EXPECT_EQ(client.requests.size(), 1u);  // paused: not resent every frame
    }
}

TEST_F(Sender, AfterAFailureItTriesAgainAfterThePauseOrWhenTheNetworkIsBack) {
    outbox.add("c", Result(1), "only", clock.now());
    http.reply(FakeHttpClient::transportError());
    http.reply(FakeHttpClient::transportError());
    http.reply(FakeHttpClient::ok(kStored));
    sender.wake();
    step();
    step();
    EXPECT_EQ(http.requests.size(), 1u);
    // The failure came at second 0: at 29 nothing goes out, at 30 the second try does, so the
    // limit itself already counts as over.
    clock.time += std::chrono::seconds(29);
    step();
    EXPECT_EQ(http.requests.size(), 1u);
    clock.time += std::chrono::seconds(1);
    step();
    EXPECT_EQ(http.requests.size(), 2u);  // the pause is over
    step();
    // The network goes, then comes back: sent at once, without waiting out the pause.
    step(false);
    step(false);
    EXPECT_EQ(http.requests.size(), 2u);
    // The clock still stands at second 30, where the second failure began a new pause. The change
    // from unreachable to reachable is what ends it early.
    step(true);
    EXPECT_EQ(http.requests.size(), 3u);
    step();
    EXPECT_EQ(outbox.count(), 0);
}

TEST_F(Sender, AHeldResultIsLeftToWhoeverHoldsIt) {
    const auto own = outbox.add("c", Result(1), "own", clock.now());
    outbox.add("c", Result(2), "older-still-waiting", clock.now());
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kStored); };
    // The held entry was added first and would go first, but the pass skips it and sends the one
    // behind. It still counts as waiting.
    sender.hold(own.id);
    sender.wake();
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"older-still-waiting"}));
    EXPECT_EQ(sender.waiting(), 1);
    sender.release(own.id);
    sender.wake();
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(outbox.count(), 0);
}

TEST_F(Sender, ARefusedResultDoesNotHoldUpTheOnesBehindItAndIsSentAgainWhenWoken) {
    outbox.add("c", Result(1), "refused", clock.now());
    outbox.add("c", Result(2), "behind", clock.now());
    http.reply(FakeHttpClient::ok(kRefused));
    http.reply(FakeHttpClient::ok(kStored));
    http.reply(FakeHttpClient::ok(kStored));  // signed in again
    sender.wake();
    // A refusal starts no pause, so the entry behind goes out in the same pass. The refused one
    // needs a new wake, but no later clock.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"refused", "behind"}));
    EXPECT_EQ(outbox.count(), 1);
    sender.wake();
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"refused", "behind", "refused"}));
    EXPECT_EQ(outbox.count(), 0);
}

TEST_F(Sender, NothingWaitingSendsNothing) {
    sender.wake();
    step();
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(sender.idle());
}

}  // namespace
}  // namespace zenvor::outbox
