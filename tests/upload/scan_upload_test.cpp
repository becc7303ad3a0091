// The scanning screen's send button on the headless engine with a fake HTTP client.
#include <gtest/gtest.h>

#include "platform/fakes/fake_http_client.h"
#include "outbox/upload_request.h"
#include "scan_screen/scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

// A snapshot of what the user sees, compared as a whole so that a wrong part cannot slip by.
// Values are given by position: message, panel, loading picture, report button, new-sheet button,
// result panel.
struct Panel {
    std::string text;
    bool panel, loading, rapor, yeni, sonuc;
    bool operator==(const Panel&) const = default;
};
// GoogleTest finds this operator through the namespace and prints both snapshots in words when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Panel& p) {
    return os << "{\"" << p.text << "\" panel=" << p.panel << " loading=" << p.loading
              << " rapor=" << p.rapor << " yeni=" << p.yeni << " sonuc=" << p.sonuc << "}";
}

class ScanUpload : public ::testing::Test {
protected:
    void SetUp() override {
        // The client is attached before open(), so the screen has it from the start.
        screen.host.http = &http;
        screen.open();
        mydata().qr = "ZNV-20-0001";
        ScanManager& s = scan();
        // The result is written straight into the screen's fields, so these tests need no sheet to
        // be read; the camera shows only a blank frame.
        s.dogru = 14;
        s.yanlis = 4;
        s.bos = 2;
        s.net = 13;
        s.puan = 65;
        s.ogrenci_cevaplari = "A *C";
        s.ogrenci_no = "12345";
        s.sonucPanel->show();  // as after a read
    }
    ScanManager& scan() { return screen.scan(); }
    Panel panel() {
        ScanManager& s = scan();
        // Loading counts as shown only at full opacity, 1; the picture is judged by its opacity
        // and not by shown().
        return {s.txtLoading->text,     s.cgPanel->shown(),    s.cgLoadingImage->opacity == 1,
                s.raporalBtn->shown(),  s.yenioptikBtn->shown(), s.sonucPanel->shown()};
    }
    std::string part(const std::string& name) {
        for (const auto& p : http.lastRequest().parts)
            if (p.name == name) return p.value;
        // Records a failure without ending the test, so the empty text returned below cannot pass
        // unnoticed for a part that was sent empty.
        ADD_FAILURE() << "no part " << name;
        return {};
    }

    FakeHttpClient http;
    ScanScreen screen{Frames{BlankFrame()}};
};

TEST_F(ScanUpload, SendPostsTheScreensResultWithTokenAndCode) {
    screen.host.preferences.set("token", "tok-1");
    scan().press("sendResult");
    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest& r = http.lastRequest();
    EXPECT_EQ(r.method, HttpRequest::Method::Post);
    EXPECT_EQ(r.url, mydata().mainUrl + "/controller/soru_havuzu/api.php");
    std::vector<std::string> names;
    for (const auto& p : r.parts) names.push_back(p.name);
    // Compares names and order together, so a part that is added, dropped or moved fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"action", "token", "code", "student_no",
                                               "question_false", "question_true", "question_empty",
                                               "question_net", "puan", "user_answer"}));
    EXPECT_EQ(part("token"), "tok-1");
    EXPECT_EQ(part("code"), "ZNV-20-0001");
    // The net of 13 travels as text with two decimals, and the answers keep their space and star
    // unchanged.
    EXPECT_EQ(part("question_net"), "13.00");
    EXPECT_EQ(part("user_answer"), "A *C");
    EXPECT_TRUE(screen.host.log.contains(r.url));
    // The log may name the address, but the token must never show up in it.
    EXPECT_FALSE(screen.host.log.contains("tok-1"));
}

TEST_F(ScanUpload, NoStoredTokenSendsAnEmptyTokenAndBlankNumberSendsZero) {
    // Two spaces, not an empty text: a number made only of blanks counts as not given and is sent
    // as "0".
    scan().ogrenci_no = "  ";
    scan().press("sendResult");
    EXPECT_EQ(part("token"), "");
    EXPECT_EQ(part("student_no"), "0");
}

TEST_F(ScanUpload, WhileWaitingThePanelShowsTheLoadingPictureAndTheResultPanelIsHidden) {
    // Keeps the request open, so that the waiting state lasts for as long as the test needs it.
    http.holdCalls = true;
    scan().press("sendResult");
    // The request holds copies: a later change on the screen does not reach it.
    scan().dogru = 99;
    screen.frames(3);
    EXPECT_EQ(panel(), (Panel{"", true, true, false, false, false}));
    EXPECT_EQ(part("question_true"), "14");
    // The array form is read by position: flag, message, id, then the text to show.
    http.releaseWith(FakeHttpClient::ok(R"([true,"","1","Kaydedildi."])"));
    screen.frames(2);
    EXPECT_EQ(panel().text, "Kaydedildi.");
}

TEST_F(ScanUpload, EachOutcomeLeavesThePanelAsTheTableSays) {
    // A send that did not store leaves its message alone on the screen; the result
    // panel, to send again, comes back when the message is closed.
    struct Row { const char* name; HttpResponse reply; Panel after; };
    // The buttons depend on the kind of ending. A stored result offers the report and a new sheet,
    // a failed exchange only a new sheet, and a refusal or an unreadable reply neither. When the
    // flag is true but the text is absent, or is the number 7, the result still counts as stored
    // and the fallback text is shown.
    const Row rows[] = {
        {"no connection", FakeHttpClient::transportError(),
         {outbox::kUploadFailedMessage, true, false, false, true, false}},
        {"HTTP 500", FakeHttpClient::httpError(500),
         {outbox::kUploadFailedMessage, true, false, false, true, false}},
        {"flag true", FakeHttpClient::ok(R"({"status":true,"message":"","id":"7","info":"Tamam"})"),
         {"Tamam", true, false, true, true, false}},
        {"flag false", FakeHttpClient::ok(R"({"status":false,"message":"Oturum yok"})"),
         {"Oturum yok", true, false, false, false, false}},
        {"not JSON", FakeHttpClient::ok("<html>"),
         {outbox::kUnexpectedReplyMessage, true, false, false, false, false}},
        {"flag true without its text", FakeHttpClient::ok(R"({"status":true,"message":""})"),
         {outbox::kStoredFallbackMessage, true, false, true, true, false}},
        {"flag true, text not a text", FakeHttpClient::ok(R"({"status":true,"message":"","id":"7","info":7})"),
         {outbox::kStoredFallbackMessage, true, false, true, true, false}},
        {"flag false without its text", FakeHttpClient::ok(R"({"status":false})"),
         {outbox::kUnexpectedReplyMessage, true, false, false, false, false}},
    };
    for (const Row& row : rows) {
        // A new screen and client for each row, so no button or message is carried over from the
        // row before.
        ScanScreen fresh{Frames{BlankFrame()}};
        FakeHttpClient client;
        client.reply(row.reply);
        fresh.host.http = &client;
        ScanManager& s = fresh.open();
        s.press("sendResult");
        fresh.frames(2);
        EXPECT_EQ((Panel{s.txtLoading->text, s.cgPanel->shown(), s.cgLoadingImage->opacity == 1,
                         s.raporalBtn->shown(), s.yenioptikBtn->shown(), s.sonucPanel->shown()}),
                  row.after)
            << row.name;
        // The panel stays until it is closed.
        fresh.frames(30);
        EXPECT_TRUE(s.cgPanel->shown()) << row.name;
        EXPECT_TRUE(s.tap("kapatButton")) << row.name;
        EXPECT_FALSE(s.cgPanel->shown()) << row.name;
        // The report button appears only after storing, so it tells which case this is: stored
        // leaves the result panel hidden, and every other ending brings it back once the message
        // is closed.
        EXPECT_EQ(s.sonucPanel->shown(), !s.raporalBtn->shown()) << row.name << ": offered again unless stored";
    }
}

TEST_F(ScanUpload, AfterARefusalTheResultCanBeSentAgain) {
    // Replies are handed out in the order they were queued: the refusal answers the first send,
    // the success the second.
    http.reply(FakeHttpClient::ok(R"({"status":false,"message":"Tekrar deneyin"})"));
    http.reply(FakeHttpClient::ok(R"({"status":true,"message":"","id":"7","info":"Tamam"})"));
    ASSERT_TRUE(scan().tap("gonderButton"));
    screen.frames(2);
    EXPECT_EQ(panel().text, "Tekrar deneyin");
    // Closing the message is what brings the result panel, and with it the send button, back.
    ASSERT_TRUE(scan().tap("kapatButton"));
    ASSERT_TRUE(scan().tap("gonderButton"));
    screen.frames(2);
    // Two requests show that the second tap really sent the result again instead of reusing the
    // first answer.
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(panel(), (Panel{"Tamam", true, false, true, true, false}));
}

}  // namespace
}  // namespace zenvor::scan::testing
