// A result the server refuses: a session refusal waits for the next sign-in, a lasting
// one is given up after a few tries and listed as not sent; and a resend after a try
// with no answer asks the report server's list first.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "outbox/arrival_check.h"
#include "outbox/outbox.h"
#include "outbox/outbox_sender.h"
#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/fixed_clock.h"
#include "sqlite/connection.h"

namespace zenvor::outbox {
namespace {

const char* kStored = R"({"status":true,"message":"","result_id":"7","info":"Sonucunuz kaydedildi."})";
const char* kUnknownTest = R"({"status":false,"message":"Bu QR koda ait test bulunamadı."})";
// This has the same shape and status as the unknown-test refusal, so only the message text tells a
// session refusal from a lasting one.
const char* kSessionGone = R"({"status":false,"message":"Oturumunuz geçersiz. Lütfen tekrar giriş yapınız."})";
constexpr std::int64_t kNow = 1735000000;  // 24.12.2024 00:26:40 UTC

ResultUpload Result() { return {12, 3, 5, 11.25, 56.25, "ABCDE ABCD*", "12345"}; }

TEST(TryOutcome, WhatEachReplyMeansForTheBooks) {
    struct Row {
        const char* name;
        HttpResponse response;
        bool hadToken;
        TryOutcome outcome;
    };
    // The same unknown-test body is a lasting refusal when a token was sent and a session refusal
    // when none was. A 500 or an unreadable body counts as no answer, like a lost connection,
    // because it does not tell whether the result was stored.
    const Row rows[] = {
        {"stored", FakeHttpClient::ok(kStored), true, TryOutcome::Stored},
        {"unknown test", FakeHttpClient::ok(kUnknownTest), true, TryOutcome::Refused},
        {"session ran out", FakeHttpClient::ok(kSessionGone), true, TryOutcome::SessionRefused},
        {"sent without a token", FakeHttpClient::ok(kUnknownTest), false, TryOutcome::SessionRefused},
        {"no connection", FakeHttpClient::transportError(), true, TryOutcome::NoAnswer},
        {"server error", FakeHttpClient::httpError(500), true, TryOutcome::NoAnswer},
        {"not JSON", FakeHttpClient::ok("<html>"), true, TryOutcome::NoAnswer},
    };
    for (const Row& row : rows) {
        const UploadReply reply = InterpretUploadReply(row.response);
        EXPECT_EQ(OutcomeOf(reply, row.response, row.hadToken), row.outcome) << row.name;
    }
}

TEST(OutboxBooks, LastingRefusalsGiveUpAfterABoundAndSessionRefusalsWaitForASignIn) {
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(kNow));
    Outbox outbox(":memory:");
    const PendingUpload lasting = outbox.add("ZNV-X", Result(), "lasting", now, "101");
    const PendingUpload session = outbox.add("ZNV-20-0001", Result(), "session", now, "101");
    // Starting at 1 records one refusal fewer than the bound, and each must leave the entry
    // waiting. With a bound of 3 the loop would record two, and the call after it the third, which
    // gives the entry up.
    for (int i = 1; i < kMostRefusals; ++i) {
        outbox.record(lasting.id, TryOutcome::Refused, "Bu QR koda ait test bulunamadı.", now);
        EXPECT_EQ(outbox.find(lasting.id)->state, UploadState::Waiting) << "refusal " << i;
    }
    outbox.record(lasting.id, TryOutcome::Refused, "Bu QR koda ait test bulunamadı.", now);
    outbox.record(session.id, TryOutcome::SessionRefused, "Oturumunuz geçersiz.", now);

    // Only what is still being tried counts; the pass sends neither now.
    EXPECT_EQ(outbox.count(), 1);
    // The two books differ here: the session refusal still counts as waiting, but it is not due
    // until a sign-in, while the lasting one has left both.
    EXPECT_TRUE(outbox.due().empty());
    ASSERT_EQ(outbox.notSent().size(), 1u);
    EXPECT_EQ(outbox.notSent()[0].uploadId, "lasting");
    EXPECT_EQ(outbox.notSent()[0].lastError, "Bu QR koda ait test bulunamadı.");
    EXPECT_EQ(outbox.notSent()[0].refusals, kMostRefusals);

    outbox.signedIn();
    ASSERT_EQ(outbox.due().size(), 1u);
    EXPECT_EQ(outbox.due()[0].uploadId, "session");
    EXPECT_EQ(outbox.notSent().size(), 1u) << "a sign-in does not mend an unknown test";

    // Unlike signedIn, this works on one entry and also revives one that was given up. Its
    // refusals go back to 0, or the very next refusal would give it up again.
    outbox.sendAgain(lasting.id);
    EXPECT_EQ(outbox.count(), 2);
    EXPECT_TRUE(outbox.notSent().empty());
    EXPECT_EQ(outbox.find(lasting.id)->refusals, 0) << "sent again, it has its tries again";

    // A refusal is an answer, so the flag stays false after one. Only a try that ended without an
    // answer leaves it open whether the server has the result.
    EXPECT_FALSE(outbox.find(session.id)->unanswered);
    outbox.record(session.id, TryOutcome::NoAnswer, "Timeout was reached", now);
    EXPECT_TRUE(outbox.find(session.id)->unanswered) << "it may have arrived";
}

// A file an earlier version wrote: its results keep waiting and gain the new books.
TEST(OutboxBooks, AnOlderFileGetsTheNewColumnsAndKeepsItsResults) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("zenvor-old-outbox-" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(file);
    {
        sqlite::Connection old(file, sqlite::Connection::Mode::Create);
        // There is no column here for a state, a test number or refusals, so opening the file as
        // an Outbox has to add them with values that suit old rows: Waiting and an empty test
        // number.
        old.execute(
            "CREATE TABLE pending_uploads(id INTEGER PRIMARY KEY AUTOINCREMENT, upload_id TEXT NOT NULL UNIQUE,"
            " queued_at TEXT NOT NULL, code TEXT NOT NULL, dogru TEXT NOT NULL, yanlis TEXT NOT NULL,"
            " bos TEXT NOT NULL, net TEXT NOT NULL, puan TEXT NOT NULL, user_answer TEXT NOT NULL,"
            " student_no TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT NOT NULL DEFAULT '')");
        old.execute(
            "INSERT INTO pending_uploads(upload_id, queued_at, code, dogru, yanlis, bos, net, puan, user_answer,"
            " student_no) VALUES('old', '1735000000', 'ZNV-20-0001', '12', '3', '5', '11.25', '56.25', 'AB', '1')");
    }
    // The raw connection was closed at the end of the block above, so this opens a finished file,
    // as a new version of the program would.
    Outbox outbox(file);
    ASSERT_EQ(outbox.due().size(), 1u);
    EXPECT_EQ(outbox.due()[0].uploadId, "old");
    EXPECT_EQ(outbox.due()[0].state, UploadState::Waiting);
    EXPECT_EQ(outbox.due()[0].testNo, "");
    // Recording a refusal shows that the added columns can be written as well as read: the old
    // entry stops being due.
    outbox.record(outbox.due()[0].id, TryOutcome::SessionRefused, "Oturum", std::chrono::system_clock::now());
    EXPECT_TRUE(outbox.due().empty());
    fs::remove(file);
}

class RefusingSender : public ::testing::Test {
protected:
    void step() {
        http.poll();
        sender.poll();
    }
    void pass() {
        sender.wake();
        // Six steps leave room for a list request, the upload that may follow it, and the answers
        // to both.
        for (int i = 0; i < 6; ++i) step();
    }

    FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(kNow))};
    Outbox outbox{":memory:"};
    FakeHttpClient http;
    std::string listUrl = "http://report/ditrask/api.php?action=sonuclari_getir&uid=D1";
    // The clock stands still in these tests, so after a failure only the wake in pass() gets the
    // sender going again. The list address given here is what makes it ask before a resend.
    OutboxSender sender{outbox, http, clock, [this] { return UploadTarget{"http://main/api.php", "tok", listUrl}; }};
};

// Every start and sign-in woke the sender, and a refused result went again each time,
// forever.
TEST_F(RefusingSender, ALastingRefusalStopsAfterTheBoundAndIsNoLongerCounted) {
    outbox.add("ZNV-X", Result(), "u1", clock.now(), "101");
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kUnknownTest); };
    // A refused entry is sent at most once a pass, so the bound is reached after kMostRefusals
    // passes, and the three extra ones must send nothing.
    for (int start = 0; start < kMostRefusals + 3; ++start) pass();
    EXPECT_EQ(http.requests.size(), static_cast<std::size_t>(kMostRefusals));
    EXPECT_EQ(sender.waiting(), 0);
    EXPECT_EQ(outbox.notSent().size(), 1u);
}

TEST_F(RefusingSender, ASessionRefusalGoesAgainOnlyAfterASignIn) {
    outbox.add("ZNV-20-0001", Result(), "u1", clock.now(), "101");
    http.reply(FakeHttpClient::ok(kSessionGone));
    pass();
    // This second wake sends nothing: waking alone does not make a session refusal due again, only
    // signedIn does.
    pass();
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(sender.waiting(), 1) << "still being tried";
    outbox.signedIn();
    http.reply(FakeHttpClient::ok(kStored));
    pass();
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(outbox.count(), 0);
}

// The list as a report server built to the plain protocol gives it (seven strings),
// and as ours does (with the student number).
std::string ListWith(const std::string& item) {
    // An empty item gives a valid list with nothing in it, which is proof that the result did not
    // arrive. That differs from a body that is no list at all.
    return R"({"status":true,"message":"","sonuclar":[)" + item + "]}";
}
// It matches Result() in counts, answers and test number, and its time of 00:27 is 20 seconds
// after kNow. It has no student number, so the match has to do without one.
const std::string kListed =
    R"({"id":"18","dogru":"12","yanlis":"3","bos":"5","sid":"101","tarih":"24.12.2024 00:27","oc":"ABCDE ABCD*"})";

TEST_F(RefusingSender, AResendAfterNoAnswerAsksTheListFirstAndDropsWhatArrived) {
    struct Row {
        const char* name;
        std::string list;
        bool arrived;
    };
    const Row rows[] = {
        {"listed", ListWith(kListed), true},
        {"not listed", ListWith(""), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Outbox box(":memory:");
        FakeHttpClient client;
        OutboxSender s(box, client, clock, [this] { return UploadTarget{"http://main/api.php", "tok", listUrl}; });
        box.add("ZNV-20-0001", Result(), "u1", clock.now(), "101");
        client.reply(FakeHttpClient::transportError("Timeout was reached"));  // stored, but no answer came
        client.reply(FakeHttpClient::ok(row.list));
        // Used only in the row where the list is empty; when the result is listed, no third
        // request goes out and this reply stays queued.
        client.reply(FakeHttpClient::ok(kStored));
        for (int frame = 0; frame < 12; ++frame) {
            // Frame 0 sends the upload and frame 1 brings the time-out, which pauses the sender.
            // The wake at frame 4 ends that pause and starts the resend, with the list request
            // first.
            if (frame == 4) s.wake();
            client.poll();
            s.poll();
        }
        ASSERT_GE(client.requests.size(), 2u);
        EXPECT_EQ(client.requests[1].method, HttpRequest::Method::Get);
        EXPECT_EQ(client.requests[1].url, listUrl);
        EXPECT_EQ(client.requests.size(), row.arrived ? 2u : 3u);
        EXPECT_EQ(box.count(), 0);
    }
}

TEST_F(RefusingSender, AListThatDoesNotAnswerIsATryWithNoAnswer) {
    outbox.add("ZNV-20-0001", Result(), "u1", clock.now(), "101");
    http.reply(FakeHttpClient::transportError("Timeout was reached"));
    http.reply(FakeHttpClient::transportError());
    pass();
    pass();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].url, listUrl);
    // With the list unreachable nobody knows whether the first try was stored, so the upload is
    // not sent again and the entry stays. The failed list request counts as its second attempt.
    EXPECT_EQ(outbox.count(), 1);
    EXPECT_EQ(outbox.find(outbox.pending()[0].id)->attempts, 2);
}

TEST(ListedAlready, TheSameTestAnswersNumberAndATimeSinceTheFirstTry) {
    PendingUpload upload;
    upload.queuedAt = kNow;
    upload.testNo = "101";
    upload.result = Result();
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(kNow + 600));
    // The defaults describe an item that matches, so each row below changes just one thing. The
    // extra text goes in after the last field and must bring its own leading comma.
    const auto item = [](const std::string& tarih, const std::string& extra = "", const std::string& sid = "101",
                         const std::string& oc = "ABCDE ABCD*", const std::string& dogru = "12") {
        return ListWith(R"({"id":"18","dogru":")" + dogru + R"(","yanlis":"3","bos":"5","sid":")" + sid +
                        R"(","tarih":")" + tarih + R"(","oc":")" + oc + "\"" + extra + "}");
    };
    struct Row {
        const char* name;
        std::string body;
        bool listed;
    };
    // A missing student number is accepted but a different one is not. The time is judged loosely:
    // 03:27 is three hours ahead of the UTC time and even later than now, 00:36:40, yet it passes,
    // while a day earlier does not.
    const Row rows[] = {
        {"the plain list", item("24.12.2024 00:27"), true},
        {"with the same number", item("24.12.2024 00:27", R"(,"ogrenci_no":"12345")"), true},
        {"an ISO date", item("2024-12-24T00:30:00"), true},
        {"the server's own time zone", item("24.12.2024 03:27"), true},
        {"another student", item("24.12.2024 00:27", R"(,"ogrenci_no":"54321")"), false},
        {"another test", item("24.12.2024 00:27", "", "102"), false},
        {"other answers", item("24.12.2024 00:27", "", "101", "ABCDE ABCDE"), false},
        {"other counts", item("24.12.2024 00:27", "", "101", "ABCDE ABCD*", "11"), false},
        {"a day before the first try", item("23.12.2024 00:27"), false},
        {"a date no one can read", item("dün"), false},
        {"an empty list", ListWith(""), false},
        {"no list", "<html>", false},
    };
    for (const Row& row : rows) EXPECT_EQ(ListedAlready(upload, row.body, now), row.listed) << row.name;
    // The item is the one that matched in the first row, so the missing test number alone turns
    // the answer to false.
    upload.testNo.clear();
    EXPECT_FALSE(ListedAlready(upload, item("24.12.2024 00:27"), now)) << "no test number, no proof";
}

TEST(ListDate, TheFormsServersWrite) {
    struct Row {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    // Times are read as UTC, and missing seconds count as zero: 00:26 is 40 seconds before kNow,
    // which is 00:26:40. Day 32 is rejected, not carried over into the next month.
    const Row rows[] = {{"24.12.2024 00:26", kNow - 40},    {"24.12.2024 00:26:40", kNow},
                        {"2024-12-24 00:26:40", kNow},      {"2024-12-24T00:26:40", kNow},
                        {"24/12/2024 00:26", std::nullopt}, {"", std::nullopt},
                        {"32.12.2024 00:26", std::nullopt}, {"2024-12-24X00:26", std::nullopt}};
    for (const Row& row : rows) EXPECT_EQ(ListDate(row.text), row.seconds) << row.text;
}

}  // namespace
}  // namespace zenvor::outbox
