// The reports screen over a fake report server and a catalogue holding test 101
// (Matematik 8 - Deneme 1): the list read by position, the answers that leave the
// list as it was, choosing, deleting and reviewing a result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "platform/fakes/fake_http_client.h"
#include "platform/headless/headless_host.h"
#include "results/reports/raporal.h"
#include "results/reports/report_list.h"
#include "results/review/review_scene.h"
#include "outbox/outbox_service.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::testing {
namespace {

using reports::raporal;

// Member names differ from the server's on purpose: only positions count.
const std::string kTwoResults = R"({"s":true,"m":"","list":[
  {"a":"18","b":"12","c":"3","d":"5","e":"101","f":"01.09.2024 10:00","g":"AB C","net":"11.25"},
  {"a":"19","b":"7","c":"2","d":"11","e":"999","f":"02.09.2024 11:30","g":"EEEE"}]})";

// Opens the reports screen on a headless host whose HTTP answers come from a fake client. Tests
// set replies and state first, then start the scene, because it asks for its list as it opens.
class ReportsScreen : public CatalogueFixture {
protected:
    ReportsScreen() {
        // mydata() is shared state: without the reset, a list or a chosen result from an earlier
        // test would still be there.
        ResetMyData(Settings{});
        mydata().uid = "6655A1B2-1F3C5D7E-2A4B6C8D";
        MakePackaged({MakeTest("101", "8", "Sayılar", "Matematik 8", "Deneme 1", "ABCD")});
        registerFollowing(nullptr);
        // Plain scenes stand in for the two places the screen leads to, so a test can check the
        // current scene's name without running them.
        host.registry.add<Scene>("sonuc");
        host.registry.add<Scene>("menu");
        host.http = &http;
    }

    // "raporal" over the fixture's catalogue, following `outbox`.
    void registerFollowing(outbox::OutboxService* outbox) {
        // The options and the pointer are captured by value because the factory runs later, when
        // the scene is started.
        const DatabaseOptions db{assets(), data(), {}};
        host.registry.add("raporal", [db, outbox](const Services& s) {
            return std::make_unique<raporal>(s, db, outbox);
        });
    }

    // The reply is queued before the start, since opening the scene sends the list request; the
    // two frames let the answer arrive and be drawn. It can be called again on the same host,
    // which opens the screen afresh.
    raporal& Start(HttpResponse firstReply) {
        http.reply(std::move(firstReply));
        host.start("raporal");
        host.runner().frames(2);
        return host.scene<raporal>();
    }
    std::vector<std::string> RowTexts(raporal& screen, const std::string& label) {
        std::vector<std::string> texts;
        for (int i = 0; i < screen.gridLayout->rowCount(); ++i)
            texts.push_back(screen.gridLayout->row(i)->find<Label>(label)->text);
        return texts;
    }
    // The button is handed over as the sender, from which the handler finds its row; pressed
    // without one, it chooses nothing.
    void TapRow(raporal& screen, int index) {
        screen.press("selectRapor", screen.gridLayout->row(index)->find<Button>("secButton"));
    }

    // Declared before the host, which keeps a pointer to it, so it is destroyed after the host.
    FakeHttpClient http;
    HeadlessHost host;
};

TEST_F(ReportsScreen, WhileTheListLoadsTheScreenWaits) {
    // The request goes out but gets no answer, which holds the screen in its loading state.
    http.holdCalls = true;
    host.start("raporal");
    auto& screen = host.scene<raporal>();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.lastRequest().method, HttpRequest::Method::Get);
    EXPECT_EQ(http.lastRequest().url, "http://127.0.0.1:8080/ditrask/api.php?action=sonuclari_getir"
                                      "&uid=6655A1B2-1F3C5D7E-2A4B6C8D");
    EXPECT_TRUE(host.log.contains(http.lastRequest().url));
    EXPECT_EQ(screen.txtDurum->text,
              "Lütfen bekleyin.\nDosyanız hazır olduğunda otomatik olarak indirilecektir.");
    EXPECT_EQ(screen.imgWait->opacity, 1);
    EXPECT_EQ(screen.panel->opacity, 1);
    // While a request is running the export button does not take touches; it does again once the
    // request has ended.
    EXPECT_FALSE(screen.pdfbtn->blocksInput);
}

TEST_F(ReportsScreen, TheUidIsPercentEncodedInTheQuery) {
    // Left as it is, the & would end the uid and start another parameter, and the server would see
    // only "a b".
    mydata().uid = "a b&c";
    http.holdCalls = true;
    host.start("raporal");
    EXPECT_EQ(http.lastRequest().url,
              "http://127.0.0.1:8080/ditrask/api.php?action=sonuclari_getir&uid=a%20b%26c");
}

TEST_F(ReportsScreen, TheListIsReadByPositionIntoOneRowPerResult) {
    // The first seven members are read in order as id, right, wrong, blank, test number, date and
    // answers. The extra "net" of the first result comes eighth and is ignored.
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    ASSERT_EQ(mydata().sonuclar.size(), 2u);
    const rapor& first = mydata().sonuclar[0];
    EXPECT_EQ(first.id, "18");
    EXPECT_EQ(first.sid, "101");
    EXPECT_EQ(first.oc, "AB C");
    EXPECT_EQ(RowTexts(screen, "txtSonuc"),
              (std::vector<std::string>{"Doğru : 12  -  Yanlış : 3  -  Boş : 5",
                                        "Doğru : 7  -  Yanlış : 2  -  Boş : 11"}));
    EXPECT_EQ(RowTexts(screen, "txtTarih"), (std::vector<std::string>{"01.09.2024 10:00", "02.09.2024 11:30"}));
    // Test 999 is not in the catalogue: the not-found values.
    EXPECT_EQ(RowTexts(screen, "txtTest"), (std::vector<std::string>{"Matematik 8 - Deneme 1", "-1 - "}));
    EXPECT_EQ(screen.scrollContent->place.w, 313);
    // Two rows of 200 plus 12 make 412. With no rows the height is 0, not 12.
    EXPECT_EQ(screen.scrollContent->place.h, 2 * 200 + 12);
    EXPECT_EQ(screen.scrollRect->contentHeight, 412);
    EXPECT_EQ(screen.imgWait->opacity, 0);
    EXPECT_EQ(screen.panel->opacity, 0);
    EXPECT_TRUE(screen.pdfbtn->blocksInput);
    EXPECT_EQ(screen.pdfbtn->opacity, 1);
    EXPECT_TRUE(host.log.contains("WWW Ok! - result: " + kTwoResults));
}

TEST_F(ReportsScreen, AnEmptyResultArrayShowsNoRows) {
    // A result is put in beforehand, so an empty list afterwards shows that the answer replaced it
    // rather than that nothing was ever there.
    mydata().sonuclar = {rapor{"1", "1", "1", "1", "101", "x", "A"}};
    auto& screen = Start(FakeHttpClient::ok(R"({"status":true,"message":"","sonuclar":[]})"));
    EXPECT_TRUE(mydata().sonuclar.empty());
    EXPECT_EQ(screen.gridLayout->rowCount(), 0);
    EXPECT_EQ(screen.scrollContent->place.h, 0);
}

TEST_F(ReportsScreen, AnAnswerThatIsNotAThreeMemberListRedrawsThePreviousRows) {
    // An answer counts as a list only if it is an object of exactly three members with an array in
    // third place; each of these breaks one part of that. The two-member case holds a well-formed
    // result, yet it is not read either.
    const std::vector<std::pair<std::string, std::string>> answers = {
        {"not JSON", "<html>502 Bad Gateway</html>"},
        {"two members", R"({"status":true,"sonuclar":[{"a":"1","b":"1","c":"1","d":"1","e":"1","f":"1","g":"1"}]})"},
        {"four members", R"({"a":true,"b":"","c":[],"d":1})"},
        {"third member not an array", R"({"a":true,"b":"","c":"none"})"},
        {"a bare string", R"("OK")"},
    };
    for (const auto& [name, body] : answers) {
        SCOPED_TRACE(name);
        // Put back for each case, so that every round starts from the same held list.
        mydata().sonuclar = {rapor{"5", "9", "1", "0", "101", "03.09.2024 09:00", "ABCD"}};
        auto& screen = Start(FakeHttpClient::ok(body));
        ASSERT_EQ(mydata().sonuclar.size(), 1u);
        EXPECT_EQ(mydata().sonuclar[0].id, "5");
        // The row comes from the held list: its 9, 1 and 0 are in none of the answers.
        EXPECT_EQ(RowTexts(screen, "txtSonuc"), (std::vector<std::string>{"Doğru : 9  -  Yanlış : 1  -  Boş : 0"}));
        EXPECT_EQ(screen.imgWait->opacity, 0);
        EXPECT_TRUE(screen.pdfbtn->blocksInput);
    }
}

TEST_F(ReportsScreen, ResultsThatDoNotStartWithSevenStringsAreLeftOut) {
    // The first entry has six members, the second a number in second place, and the third is no
    // object. Only the fourth is kept, so the log counts 3 left out.
    Start(FakeHttpClient::ok(R"({"s":true,"m":"","l":[
        {"a":"1","b":"2","c":"3","d":"4","e":"101","f":"t"},
        {"a":"2","b":2,"c":"3","d":"4","e":"101","f":"t","g":"A"},
        "not an object",
        {"a":"3","b":"2","c":"3","d":"4","e":"101","f":"t","g":"A"}]})"));
    ASSERT_EQ(mydata().sonuclar.size(), 1u);
    EXPECT_EQ(mydata().sonuclar[0].id, "3");
    EXPECT_TRUE(host.log.contains("results not read (not seven strings): 3"));
}

TEST_F(ReportsScreen, AnEmptyAnswerLeavesTheScreenWaiting) {
    mydata().sonuclar = {rapor{"5", "9", "1", "0", "101", "t", "ABCD"}};
    // White space alone counts as empty. Unlike an unreadable answer, it neither redraws the rows
    // nor ends the waiting state.
    auto& screen = Start(FakeHttpClient::ok(" \r\n"));
    EXPECT_EQ(mydata().sonuclar.size(), 1u);
    EXPECT_EQ(screen.gridLayout->rowCount(), 0);  // not redrawn
    EXPECT_EQ(screen.imgWait->opacity, 1);
    EXPECT_FALSE(screen.pdfbtn->blocksInput);
    EXPECT_EQ(screen.txtDurum->text,
              "Lütfen bekleyin.\nDosyanız hazır olduğunda otomatik olarak indirilecektir.");
}

TEST_F(ReportsScreen, AFailedRequestShowsTheMessageAndKeepsTheList) {
    // An HTTP error counts as failed even when its body would read as a list.
    const std::vector<std::pair<std::string, HttpResponse>> failures = {
        {"no connection", FakeHttpClient::transportError("Could not connect to server")},
        {"HTTP 500 with a list body", FakeHttpClient::httpError(500, kTwoResults)},
    };
    for (const auto& [name, reply] : failures) {
        SCOPED_TRACE(name);
        mydata().sonuclar = {rapor{"5", "9", "1", "0", "101", "t", "ABCD"}};
        // The reply is copied into Start, so its error text can still be compared with the log
        // below.
        auto& screen = Start(reply);
        EXPECT_EQ(screen.txtDurum->text, "Bir hata oluştu\n" + std::string(reports::kListFailed));
        EXPECT_TRUE(host.log.contains("hat : " + reply.error));
        EXPECT_EQ(mydata().sonuclar.size(), 1u);
        EXPECT_EQ(screen.imgWait->opacity, 0);
        EXPECT_EQ(screen.panel->opacity, 0);
        EXPECT_TRUE(screen.pdfbtn->blocksInput);
    }
}

// "Bir hata oluştu" alone says nothing of what failed or what to do: the line under it does.
TEST_F(ReportsScreen, AFailedDeleteOrExportSaysWhatFailedAndKeepsTheList) {
    struct Row {
        const char* name;
        const char* handler;
        std::string_view says;
    };
    // Each handler is paired with the text expected under the common first line; Excel and PDF
    // share one.
    for (const Row& row : {Row{"delete", "sonucSil", reports::kDeleteFailed}, Row{"Excel", "excelListe", reports::kExportFailed},
                           Row{"PDF", "pdfListe", reports::kExportFailed}}) {
        SCOPED_TRACE(row.name);
        // Opens the screen again with a good list, so the failure of one round does not carry over
        // into the next.
        auto& screen = Start(FakeHttpClient::ok(kTwoResults));
        TapRow(screen, 0);
        // Queued only after the list has arrived, so it answers the delete or export request and
        // not the list request.
        http.reply(FakeHttpClient::transportError("Could not connect to server"));
        screen.press(row.handler);
        host.runner().frames(2);
        EXPECT_EQ(screen.txtDurum->text, "Bir hata oluştu\n" + std::string(row.says));
        EXPECT_EQ(screen.gridLayout->rowCount(), 2);
    }
}

TEST_F(ReportsScreen, NoHttpClientCountsAsAFailedRequest) {
    // Undoes the pointer set in the fixture's constructor. The message is expected right after the
    // start, as there is no answer to wait for.
    host.http = nullptr;
    host.start("raporal");
    EXPECT_EQ(host.scene<raporal>().txtDurum->text, "Bir hata oluştu\n" + std::string(reports::kListFailed));
}

TEST_F(ReportsScreen, ChoosingARowOpensTheDetailsAndDeletingShowsTheServersNewList) {
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    // Index 1 is the second result, so id 19 must turn up in the delete request.
    TapRow(screen, 1);
    EXPECT_TRUE(screen.panel->shown());
    ASSERT_TRUE(mydata().secilenSonuc.has_value());
    EXPECT_EQ(mydata().secilenSonuc->id, "19");

    http.holdCalls = true;
    screen.press("sonucSil");
    EXPECT_EQ(http.lastRequest().url, "http://127.0.0.1:8080/vantrel/api.php?action=sonuclari_sil"
                                      "&uid=6655A1B2-1F3C5D7E-2A4B6C8D&sonuc_id=19");
    EXPECT_EQ(screen.imgWait->opacity, 1);
    EXPECT_FALSE(screen.pdfbtn->blocksInput);

    // The answer to a delete carries the remaining results in the same three-member form as the
    // list, and the rows are drawn from it.
    http.releaseWith(FakeHttpClient::ok(R"({"status":true,"message":"Sonuç silindi.","sonuclar":[
        {"id":"18","dogru":"12","yanlis":"3","bos":"5","sid":"101","tarih":"01.09.2024 10:00","oc":"AB C"}]})"));
    host.runner().frames(2);
    EXPECT_EQ(RowTexts(screen, "txtTarih"), (std::vector<std::string>{"01.09.2024 10:00"}));
    EXPECT_EQ(screen.panel->opacity, 0);
    // The hidden details panel no longer takes touches: no invisible delete button.
    EXPECT_FALSE(screen.panel->blocksInput);
}

TEST_F(ReportsScreen, ARefusedDeleteRedrawsTheListItHeld) {
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    TapRow(screen, 0);
    // A refusal has only two members, so it is not taken for a list and the two results already
    // held are drawn again.
    http.reply(FakeHttpClient::ok(R"({"status":false,"message":"Bu sonuç silinemedi."})"));
    screen.press("sonucSil");
    host.runner().frames(2);
    EXPECT_EQ(mydata().sonuclar.size(), 2u);
    EXPECT_EQ(screen.gridLayout->rowCount(), 2);
}

TEST_F(ReportsScreen, DeletingOrReviewingWithNothingChosenDoesNothing) {
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    screen.press("sonucSil");
    screen.press("btnDetayClick");
    screen.press("selectRapor");  // not from a row
    host.runner().frames(1);
    // The one request is the list's own; none of the three presses may add another.
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_FALSE(mydata().secilenSonuc.has_value());
    EXPECT_EQ(host.engine().currentSceneName(), "raporal");
}

TEST_F(ReportsScreen, DetailsOpenTheResultReviewWithTheAnswersAndTheTest) {
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    TapRow(screen, 0);
    screen.press("btnDetayClick");
    // The blank in "AB C" stays as the third entry, so C remains the answer to question 4.
    EXPECT_EQ(mydata().ogrDersCevaplar, (std::vector<std::string>{"A", "B", " ", "C"}));
    // The test is found by the chosen result's sid, 101, not by a choice made in the catalogue.
    ASSERT_TRUE(mydata().test.has_value());
    EXPECT_EQ(mydata().test->test_no, "101");
    EXPECT_EQ(mydata().test->kitap_adi, "Matematik 8");
    // The scene changes on the next frame, not inside the press.
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "sonuc");
}

// Test 55 was the last one picked in the catalogue; the stored result belongs to 101.
TEST_F(ReportsScreen, AStoredResultIsReviewedAgainstItsOwnTest) {
    // The fixture has already made a catalogue with test 101 alone; it is removed so that one
    // holding both tests can take its place.
    std::filesystem::remove(packaged());
    MakePackaged({MakeTest("101", "8", "Sayılar", "Matematik 8", "Deneme 1", "ABCD"),
                  MakeTest("55", "7", "Kesirler", "Türkçe 7", "Tarama 3", "EEEEEEEE")});
    host.dataFolder = data();
    // Registered under the same name as the fixture's plain scene and used instead of it, so the
    // real review screen runs here.
    host.registry.add<review::optikSourceSonuc>("sonuc");
    // Leftovers of a catalogue visit. Scored against test 55's key of eight E's, "AB C" would have
    // no right answer.
    mydata().secilenTestNo = "55";
    mydata().secilenKitap = "Türkçe 7";
    mydata().il = "1";
    mydata().ilce = "1219";
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    TapRow(screen, 0);  // sid 101, answers "AB C"
    screen.press("btnDetayClick");
    host.runner().frames(2);
    ASSERT_EQ(host.engine().currentSceneName(), "sonuc");
    auto& review = host.scene<review::optikSourceSonuc>();
    EXPECT_EQ(review.kitap_adi->text, "Matematik 8");
    EXPECT_EQ(review.test_adi->text, "Deneme 1");
    EXPECT_EQ(review.dogru->text, "2");  // A, B right; blank; C against D wrong
    EXPECT_EQ(review.yanlis->text, "1");
    EXPECT_EQ(review.bos->text, "1");
    // Each wrong answer takes off a quarter: 2 - 1 / 4 = 1.75.
    EXPECT_EQ(review.net->text, "1.75");

    http.holdCalls = true;
    // Calculating again must also send the stored result's test number and not the 55 still held
    // in mydata().
    review.press("hesapla");
    EXPECT_NE(http.lastRequest().url.find("&sid=101&"), std::string::npos) << http.lastRequest().url;
}

TEST_F(ReportsScreen, ExportsAskTheirAddressesAndCompleteLikeAnyRequest) {
    Settings settings;
    settings.excelExportUrl = "http://127.0.0.1:8080/export/liste.xlsx";
    settings.pdfExportUrl = "http://127.0.0.1:8080/export/liste.pdf";
    // Set before Start, so that the scene is opened with these addresses.
    host.settings = &settings;
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));

    // From here on calls are held, after the list itself has been answered.
    http.holdCalls = true;
    screen.press("excelListe");
    EXPECT_EQ(http.lastRequest().url, settings.excelExportUrl);
    EXPECT_EQ(screen.panel->opacity, 0);  // only the list request covers the list
    EXPECT_FALSE(screen.pdfbtn->blocksInput);
    screen.press("pdfListe");
    EXPECT_EQ(http.lastRequest().url, settings.pdfExportUrl);
    // The body is a file and not a three-member list, so the two rows stay as they were.
    http.releaseWith(FakeHttpClient::ok("%PDF-1.4"));
    host.runner().frames(2);
    EXPECT_TRUE(screen.pdfbtn->blocksInput);
    EXPECT_EQ(screen.gridLayout->rowCount(), 2);
    // The message that the file comes later stays once the request has ended.
    EXPECT_EQ(screen.txtDurum->text, reports::kStatusExportAsked);
    EXPECT_EQ(screen.imgWait->opacity, 0);
    // Many more frames are run to show that nothing clears the message later.
    host.runner().frames(30);
    EXPECT_EQ(screen.txtDurum->text, reports::kStatusExportAsked);
}

TEST_F(ReportsScreen, BackOpensTheHomeScreenAndKapatHidesThePanel) {
    auto& screen = Start(FakeHttpClient::ok(kTwoResults));
    TapRow(screen, 0);
    // tap is given the button's name and must report success, whereas press names the handler.
    EXPECT_TRUE(screen.tap("kapatButton"));
    EXPECT_FALSE(screen.panel->shown());
    EXPECT_TRUE(screen.tap("geriButton"));
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "menu");
}

TEST(ReportTexts, AnswerListKeepsBlanksAsEntries) {
    // If the blank were dropped, C would slide to question 3 and count as right against the key
    // "ABCD".
    EXPECT_EQ(reports::AnswerList("AB C"), (std::vector<std::string>{"A", "B", " ", "C"}));
    EXPECT_TRUE(reports::AnswerList("").empty());
}

// Results waiting in the outbox: the list says how many, and shows a result as soon
// as the application has sent it, on this screen.
TEST_F(ReportsScreen, FollowsTheOutboxAndListsAResultOnceItIsSent) {
    const std::filesystem::path folder = data() / "user";
    std::filesystem::create_directories(folder);
    // The service reads its outbox from this folder, so it has to be set before the service is
    // made.
    host.dataFolder = folder;
    // This outbox is a temporary that is gone by the end of the statement; the service below finds
    // the result in the file. Its net follows from 12 - 3 / 4 = 11.25.
    outbox::Outbox(outbox::OutboxFile(folder))
        .add("ZNV-20-0001", {12, 3, 5, 11.25, 60, "AB C", "12345"}, "u-1", host.clock.now());
    const std::string none = R"({"s":true,"m":"","list":[]})";
    int lists = 0;
    bool sendNow = false;
    // Uploads are posted and lists are fetched with GET, so the method tells them apart. Both
    // captured variables are read at each call, which lets the test change the upload's outcome
    // midway.
    http.handler = [&](const HttpRequest& r) {
        if (r.method == HttpRequest::Method::Post)
            return sendNow ? FakeHttpClient::ok(R"({"status":true,"message":"","id":"7","info":"Tamam"})")
                           : FakeHttpClient::transportError();
        // The first list is empty and later ones hold two results, as if the upload had reached
        // the server in between.
        return FakeHttpClient::ok(++lists == 1 ? none : kTwoResults);
    };
    outbox::OutboxService outbox(host.services());
    // Registers "raporal" again, this time with the outbox; the fixture's own registration passed
    // null.
    registerFollowing(&outbox);
    // Uploads move on only when polled, so this drives them once per frame while the screen is
    // open.
    host.everyFrame = [&outbox] { outbox.poll(); };
    host.start("raporal");
    auto& screen = host.scene<raporal>();
    host.runner().frames(3);
    // The upload has failed by now, so the result still counts as waiting; the empty list gives
    // the first line.
    EXPECT_EQ(screen.txtDurum->text, std::string(texts::kNoResults) + "\n" + texts::kWaitingUploads + "1");
    EXPECT_EQ(lists, 1);

    // Set before the wake, so that the try it brings on is answered with success.
    sendNow = true;
    outbox.wake();
    host.runner().frames(4);
    EXPECT_EQ(lists, 2) << "fetched again once the result was stored";
    EXPECT_EQ(screen.gridLayout->rowCount(), 2);
    EXPECT_EQ(screen.txtDurum->text, "");
}

// A result given up after lasting refusals is listed as not sent, with the server's
// reason, and the two answers: send it again (it counts as waiting again) or delete it.
TEST_F(ReportsScreen, AResultNotSentIsListedWithItsReasonAndCanBeSentAgainOrDeleted) {
    const std::filesystem::path folder = data() / "user";
    std::filesystem::create_directories(folder);
    host.dataFolder = folder;
    {
        // The block closes this outbox before the service opens the same file.
        outbox::Outbox box(outbox::OutboxFile(folder));
        // Two results, so that one can be sent again and the other deleted.
        for (const char* id : {"u-1", "u-2"}) {
            const auto kept = box.add("ZNV-X", {12, 3, 5, 11.25, 60, "AB C", "12345"}, id, host.clock.now());
            // Refusals are recorded up to the limit, at which a result is given up and moves from
            // waiting to not sent.
            for (int i = 0; i < outbox::kMostRefusals; ++i)
                box.record(kept.id, outbox::TryOutcome::Refused, "Bu QR koda ait test bulunamadı.", host.clock.now());
        }
    }
    http.holdCalls = true;  // the list request stays out: the box does not wait for it
    outbox::OutboxService outbox(host.services());
    registerFollowing(&outbox);
    host.start("raporal");
    auto& screen = host.scene<raporal>();
    EXPECT_EQ(outbox.waiting(), 0) << "given up: not counted as waiting";
    EXPECT_TRUE(screen.notSentBox->shown());
    // Only one result is shown in full, with its code and the server's reason; the last line
    // counts the others, here 1.
    EXPECT_EQ(screen.notSentText->text, "Gönderilemedi: QR ZNV-X\nBu QR koda ait test bulunamadı.\n"
                                        "ve gönderilemeyen 1 sonuç daha");

    // Acts on the result shown. It goes back to waiting, the other takes its place in the box, and
    // the line counting further ones disappears.
    EXPECT_TRUE(screen.tap("tekrarGonderButton"));
    EXPECT_EQ(outbox.waiting(), 1);
    EXPECT_EQ(outbox.notSent().size(), 1u);
    EXPECT_EQ(screen.notSentText->text, "Gönderilemedi: QR ZNV-X\nBu QR koda ait test bulunamadı.");

    // Deletes the last one not sent, which empties the box and hides it.
    EXPECT_TRUE(screen.tap("gonderilmeyeniSilButton"));
    EXPECT_TRUE(outbox.notSent().empty());
    EXPECT_FALSE(screen.notSentBox->shown());
    EXPECT_EQ(outbox.waiting(), 1) << "the one sent again still waits";
}

}  // namespace
}  // namespace zenvor::testing
