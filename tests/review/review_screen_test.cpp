// The review screen: grading on start, the rows, taps, and the ranking request.
#include "review_fixture.h"

#include <fstream>
#include <functional>

#include "results/review/ranking_request.h"

namespace zenvor::review::test {
namespace {

using A = std::vector<std::string>;

// Drives the review screen through its whole life on the headless host: start, taps, ranking
// request and leaving. Each test first writes a catalogue, then calls Open, which puts the test
// number and answers into mydata() and starts the scene; grading happens during that start, so the
// catalogue must be there before it. The screen and the tests share mydata(), which is why results
// are checked both there and in the labels. The ranking tests control the reply through the fake
// HTTP client. These figures are the good reply.
const std::string kFigures = R"({"genelOrtalama":9.5,"ilOrtalama":10,"ilceOrtalama":12.25,)"
                             R"("genelKatilim":"40","ilKatilim":"3","ilceKatilim":"2"})";

TEST_F(ReviewScreen, GradesTheAnswerListOnStart) {
    Catalogue({MakeTest("201", "ABCD")});
    // Against ABCD the answers give A right, a blank, C right and A wrong for D: 2 right, 1 wrong,
    // 1 blank, and a net of 2 - 0.25 = 1.75. The question count of 4 is the length of the key.
    optikSourceSonuc& s = Open("201", A{"A", " ", "C", "A"});

    EXPECT_EQ(mydata().test->test_no, "201");
    EXPECT_EQ(s.kitap_adi->text, "Matematik 8");
    EXPECT_EQ(s.test_adi->text, "Deneme 1");
    EXPECT_EQ(s.dogru->text, "2");
    EXPECT_EQ(s.yanlis->text, "1");
    EXPECT_EQ(s.bos->text, "1");
    EXPECT_EQ(s.sorusay->text, "4");
    EXPECT_EQ(s.net->text, "1.75");
    EXPECT_EQ(mydata().dogru, 2);
    EXPECT_EQ(mydata().yanlis, 1);
    EXPECT_EQ(mydata().bos, 1);
    EXPECT_EQ(mydata().net, "1.75");
    EXPECT_FALSE(s.LoadingPanel->shown());
}

// An unreadable working copy, one without the tests table, or a test it lacks: the
// screen stays up, grades nothing and says what to do.
TEST_F(ReviewScreen, AMissingOrBrokenCatalogueLeavesTheScreenUpAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const fs::path file = host.dataFolder / kDatabaseFileName;
    // Each pass prepares another kind of failure at the same path. The last one has a sound
    // catalogue holding only test 55, while Open asks for 101.
    for (const Case& c : {Case{"garbage file", [&] { std::ofstream(file) << "not a database"; }},
                          Case{"no tests table", [&] {
                                   sqlite::Connection db(file, sqlite::Connection::Mode::Create);
                                   db.execute("CREATE TABLE iller (il_id INTEGER, il_adi TEXT)");
                               }},
                          Case{"test not there", [&] { Catalogue({MakeTest("55", "ABCD")}); }}}) {
        // The file of the pass before has to go first, or the next database would be opened on top
        // of the garbage text or the old tables.
        fs::remove(file);
        c.prepare();
        auto& screen = Open("101", {"A", "B"});
        host.runner().frames(2);
        EXPECT_EQ(sceneName(), "hesapla") << c.name;
        EXPECT_EQ(screen.sorusay->text, "0") << c.name;
        EXPECT_EQ(screen.gridLayout->rowCount(), 0) << c.name;
        EXPECT_NE(screen.widget<Label>("emptyState").text.find("katalog"), std::string::npos) << c.name;
        // The missing catalogue must be handled by the screen itself and not surface as a failure
        // counted by the engine.
        EXPECT_EQ(host.engine().failures(), 0) << c.name;
    }
}

TEST_F(ReviewScreen, OneRowPerKeyLetterWithSignKeyAndMark) {
    Catalogue({MakeTest("201", "ABCD")});
    // The four answers cover each sign: a match, a blank, a match and a "*" that is wrong but
    // belongs to no choice. The scene is opened as "sonuc" here, so the screen works under that
    // name as well as under "hesapla".
    optikSourceSonuc& s = Open("201", A{"A", " ", "C", "*"}, "sonuc");

    ASSERT_EQ(s.gridLayout->rowCount(), 4);
    EXPECT_DOUBLE_EQ(s.scrollContent->place.w, 425);
    // The scroll area must grow with the rows, so its height is worked out from the row count and
    // the grid's own cell height and spacing.
    EXPECT_DOUBLE_EQ(s.scrollContent->place.h, ContentHeight(4, s.gridLayout->cellHeight, s.gridLayout->spacing));
    const char* signs[] = {"UI/dogru", "UI/bos", "UI/dogru", "UI/yanlis"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        optikitemSonuc& r = *s.row(i);
        EXPECT_TRUE(r.oneTime);
        // Row ids count from 0 and index the answer list, while the number shown to the user
        // counts from 1.
        EXPECT_EQ(r.id, i);
        EXPECT_EQ(r.info->text, std::to_string(i + 1));
        EXPECT_EQ(r.dc->text, std::string(1, "ABCD"[i]));
        EXPECT_EQ(r.status->image, signs[i]);
        EXPECT_TRUE(r.cgD->shown());
        EXPECT_FALSE(r.cgE->shown()) << "the key has no E";
    }
    EXPECT_EQ(s.row(0)->A->color, kMarked);
    EXPECT_EQ(s.row(2)->C->color, kMarked);
    for (Picture* p : {s.row(1)->A, s.row(1)->B, s.row(1)->C, s.row(1)->D, s.row(1)->E}) EXPECT_EQ(p->color, kUnmarked);
    for (Picture* p : {s.row(3)->A, s.row(3)->B, s.row(3)->C, s.row(3)->D, s.row(3)->E})
        EXPECT_EQ(p->color, kUnmarked) << "\"*\" marks no choice";
    // Even rows are painted white; odd rows keep the template's colour.
    EXPECT_EQ(s.row(0)->background->color, kUnmarked);
    // The expected colour is read from the row template, so this check holds whatever colour the
    // template has.
    EXPECT_EQ(s.row(1)->background->color, s.widgets().find<Picture>("Item/background")->color);
    // Building the rows must leave the answers as they were, including the "*" that no button can
    // show.
    EXPECT_EQ(mydata().ogrDersCevaplar, (A{"A", " ", "C", "*"}));
}

TEST_F(ReviewScreen, AKeyWithAnEShowsEInEveryRow) {
    Catalogue({MakeTest("7", "ABE")});
    optikSourceSonuc& s = Open("7", A{" ", " ", " "});
    // The E choice depends on the whole key and not on the row's own letter: rows 0 and 1 have the
    // keys A and B and still show it.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.row(i)->cgE->shown()) << "row " << i;
}

TEST_F(ReviewScreen, TapsChangeTheAnswerListButNotTheCounts) {
    Catalogue({MakeTest("201", "ABCDE")});
    optikSourceSonuc& s = Open("201", A{"A", "B", " ", " ", " "});

    // The number in the widget path is the row id from 0, so this taps B for question 3, which was
    // blank. D sits one level deeper, inside its group cgD.
    ASSERT_TRUE(s.tap("gridLayout/2/btnB"));
    EXPECT_EQ(mydata().ogrDersCevaplar[2], "B");
    EXPECT_EQ(s.row(2)->B->color, kMarked);
    ASSERT_TRUE(s.tap("gridLayout/0/cgD/btnD"));  // another choice moves the mark
    EXPECT_EQ(mydata().ogrDersCevaplar[0], "D");
    EXPECT_EQ(s.row(0)->A->color, kUnmarked);
    EXPECT_EQ(s.row(0)->D->color, kMarked);
    ASSERT_TRUE(s.tap("gridLayout/1/btnB"));  // the marked choice again clears the question
    EXPECT_EQ(mydata().ogrDersCevaplar[1], " ");
    EXPECT_EQ(s.row(1)->B->color, kUnmarked);

    // Question 1 now holds D against the key A, yet its sign stays "right". The counts are those
    // from the start: A and B right, three blank, net 2.00. Tapping does not grade again.
    EXPECT_EQ(s.row(0)->status->image, "UI/dogru");
    EXPECT_EQ(s.dogru->text, "2");
    EXPECT_EQ(mydata().dogru, 2);
    EXPECT_EQ(mydata().bos, 3);
    EXPECT_EQ(s.net->text, "2.00");
}

TEST_F(ReviewScreen, RemovingARowDropsOnlyThatRow) {
    Catalogue({MakeTest("201", "ABC")});
    optikSourceSonuc& s = Open("201", A{"A", "B", "C"});
    // The handler gets a button inside the row and has to find the row it belongs to.
    s.press("OnRemoveItem", s.widgets().find("gridLayout/1/btnA"));
    EXPECT_EQ(s.gridLayout->rowCount(), 2);
    // The rows left keep their ids: after row 1 is gone, row 2 is still found as 2 and does not
    // move up.
    EXPECT_EQ(s.row(1), nullptr);
    EXPECT_NE(s.row(2), nullptr);
}

TEST_F(ReviewScreen, TestMissingFromTheCatalogueGradesNothing) {
    Catalogue({MakeTest("201", "ABC")});
    optikSourceSonuc& s = Open("999", A{"A", "B"});
    // The missing test is a placeholder with number "-1" and an empty key. With no key letters
    // there are no rows and nothing to count, even though two answers were given.
    EXPECT_EQ(mydata().test->test_no, "-1");
    EXPECT_EQ(s.gridLayout->rowCount(), 0);
    EXPECT_EQ(s.sorusay->text, "0");
    EXPECT_EQ(s.dogru->text, "0");
    EXPECT_EQ(s.yanlis->text, "0");
    EXPECT_EQ(s.net->text, "0.00");
    EXPECT_TRUE(host.log.contains("999"));
}

TEST_F(ReviewScreen, RankingRequestSendsTheResultInOrder) {
    Catalogue({MakeTest("201", "ABCD")});
    optikSourceSonuc& s = Open("201", A{"A", " ", "C", "A"});
    // Holding the call keeps the reply from arriving, so the panel and the request can be checked
    // while the request is still open.
    http.holdCalls = true;
    ASSERT_TRUE(s.tap("siralamaButton"));

    EXPECT_TRUE(s.LoadingPanel->shown());
    ASSERT_EQ(http.requests.size(), 1u);
    const std::string expected =
        "http://rapor.test/vantrel/ranker.php?uid=CIHAZ-1&sid=201&ilce=1219&il=1&score=1.75&d=2&y=1&oc=A%20CA&b=1";
    EXPECT_EQ(http.lastRequest().method, HttpRequest::Method::Get);
    EXPECT_EQ(http.lastRequest().url, expected);
    EXPECT_TRUE(host.log.contains(expected));
}

TEST_F(ReviewScreen, FiguresOpenTheCharts) {
    Catalogue({MakeTest("201", "ABCD")});
    Open("201", A{"A", " ", "C", "A"});
    // The reply is set before the press, so it is ready when the request goes out.
    http.reply(FakeHttpClient::ok(kFigures));
    review().press("LoadingPanelOpen");
    ASSERT_TRUE(host.runner().until([&] { return sceneName() == "grafik"; }, 10));

    EXPECT_FLOAT_EQ(mydata().siralamaVeri.genelOrtalama, 9.5f);
    EXPECT_EQ(mydata().siralamaVeri.ilceKatilim, "2");
    EXPECT_TRUE(host.log.contains(kFigures));
    host.runner().frames(1);  // the charts start in their first frame
    auto& charts = host.scene<charts::grafik>();
    EXPECT_EQ(charts.txtGenelOrtalama->text, "9.50");
    // The charts take the question count from the graded test, not from the reply: ABCD has 4
    // letters.
    EXPECT_EQ(charts.txtSoruSayisi->text, "4");
}

struct FailureCase {
    const char* name;
    HttpResponse response;
};

TEST_F(ReviewScreen, FailedRequestsShowTheMessageAndKeepThePanel) {
    Catalogue({MakeTest("201", "ABCD")});
    const std::vector<FailureCase> cases = {
        {"no connection", FakeHttpClient::transportError()},
        {"HTTP error", FakeHttpClient::httpError(400, "Eksik ya da hatalı değer.")},
        {"not JSON", FakeHttpClient::ok("<html>bakımda</html>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the figures on each pass makes the last check prove that this failed reply
        // stored nothing.
        mydata().siralamaVeri = {};
        Open("201", A{"A", " ", "C", "A"});
        http.reply(c.response);
        review().press("LoadingPanelOpen");
        // A failed request does not change the scene, so the end of the screen's running routines
        // is the sign that the reply has been handled.
        ASSERT_TRUE(host.runner().until([&] { return review().routines().running() == 0; }, 10));

        EXPECT_EQ(sceneName(), "hesapla");
        EXPECT_EQ(review().txtInfo->text, kRankingFailed);
        EXPECT_TRUE(review().LoadingPanel->shown());
        EXPECT_TRUE(host.log.contains(c.response.body));
        EXPECT_EQ(mydata().siralamaVeri.genelKatilim, "");
    }
}

TEST_F(ReviewScreen, EveryRequestIsNewAndTheCloseButtonHidesThePanel) {
    Catalogue({MakeTest("201", "ABCD")});
    optikSourceSonuc& s = Open("201", A{"A", " ", "C", "A"});
    s.press("LoadingPanelOpen");
    host.runner().frames(2);
    // This "hesapla" is a handler name, although the scene has the same name. It sends a request
    // just as "LoadingPanelOpen" does, so two presses make two requests.
    s.press("hesapla");
    host.runner().frames(2);
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_TRUE(s.LoadingPanel->shown());
    ASSERT_TRUE(s.tap("loadingCloseButton"));
    EXPECT_FALSE(s.LoadingPanel->shown());
}

TEST_F(ReviewScreen, NoNetworkInThisRunIsAFailedRequest) {
    Catalogue({MakeTest("201", "ABCD")});
    // The client is taken away before the scene starts. No frame is run after the press, so the
    // message must be set within the handler itself.
    host.http = nullptr;
    optikSourceSonuc& s = Open("201", A{"A", " ", "C", "A"});
    s.press("LoadingPanelOpen");
    EXPECT_EQ(s.txtInfo->text, kRankingFailed);
}

TEST_F(ReviewScreen, BackOpensTheMenu) {
    Catalogue({MakeTest("201", "ABCD")});
    Open("201", A{"A", " ", "C", "A"});
    ASSERT_TRUE(review().tap("gobackButton"));
    // The scene changes on the next frame, not inside the tap. The "menu" it opens is the stub
    // registered by the fixture.
    host.runner().frames(1);
    EXPECT_EQ(sceneName(), "menu");
}

}  // namespace
}  // namespace zenvor::review::test
