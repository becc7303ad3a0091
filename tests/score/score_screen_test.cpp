// The score calculator over a fake score server: the counts line, the score request's
// query, the ranking text and the ways out; and the question row's set-up.
#include <gtest/gtest.h>

#include <string>

#include "platform/fakes/fake_http_client.h"
#include "platform/headless/headless_host.h"
#include "results/score/hesapla_item.h"
#include "results/score/hesapla_view.h"
#include "state/mydata.h"

namespace zenvor::testing {
namespace {

using score::hesaplaItem;
using score::hesaplaView;
using score::Colour;

// The tests share one set-up: reset global data, a stored identifier, and empty scenes standing in
// for those the buttons lead to. A test changes mydata or the fake client first and then calls
// Start(), because the screen reads the counts and sends its request while starting.
class ScoreScreen : public ::testing::Test {
protected:
    ScoreScreen() {
        ResetMyData(Settings{});
        mydata().qr = "ZNV-20-0001";
        host.preferences.set("ID4", "6655A1B2-1F3C5D7E-2A4B6C8D");
        RegisterScoreScene(host.registry);
        for (const char* name : {"MainMenu", "YgsOptikokuma", "grafik"}) host.registry.add<Scene>(name);
        host.http = &http;
    }
    hesaplaView& Start() {
        host.random.values = {0x1F3C5D7E, 0x2A4B6C8D};  // each start draws a candidate identifier
        host.start("hesaplaView");
        return host.scene<hesaplaView>();
    }

    // The host keeps a plain pointer to this client. Members are destroyed in reverse order, so
    // declaring the client first lets it outlive the host.
    FakeHttpClient http;
    HeadlessHost host;
};

TEST_F(ScoreScreen, StartShowsZeroCountsAndSendsThemInOrderWithAnEmptyOgrcevap) {
    // Holding the call leaves the request unanswered, so the test sees the screen as it is before
    // a reply arrives.
    http.holdCalls = true;
    auto& screen = Start();
    EXPECT_EQ(screen.txtdogru->text, "Doğru: 0 - Yanlış: 0 - Boş: 0");
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.lastRequest().method, HttpRequest::Method::Get);
    // The query gives right, empty, wrong, while the line on the screen gives right, wrong, empty.
    // The stored identifier is sent in place of a newly drawn one, and ogrcevap is present without
    // a value.
    EXPECT_EQ(http.lastRequest().url, "http://127.0.0.1:8080/run.php?uid=6655A1B2-1F3C5D7E-2A4B6C8D"
                                      "&dogru=0&bos=0&yanlis=0&sid=ZNV-20-0001&ogrcevap=");
    EXPECT_TRUE(host.log.contains(http.lastRequest().url));
    EXPECT_EQ(screen.gridLayout->rowCount(), 0);
}

// After a result was graded the screen asks the score of that result, not of nothing.
TEST_F(ScoreScreen, TheCountsAreThoseOfTheLastGradedResult) {
    // Three different numbers are used so that swapped counts cannot pass unnoticed, above all
    // because the label and the query order them differently.
    mydata().dogru = 12;
    mydata().yanlis = 3;
    mydata().bos = 5;
    http.holdCalls = true;
    auto& screen = Start();
    EXPECT_EQ(screen.txtdogru->text, "Doğru: 12 - Yanlış: 3 - Boş: 5");
    EXPECT_NE(http.lastRequest().url.find("&dogru=12&bos=5&yanlis=3&"), std::string::npos) << http.lastRequest().url;
    EXPECT_EQ(screen.widget<Label>("emptyState").text, "");
}

TEST_F(ScoreScreen, AFreshInstallationGetsItsIdentifierStoredAndSent) {
    // Clearing the preferences removes the identifier stored by the fixture. The screen then has
    // to make one, keep it under "ID4" and send that same value.
    host.preferences.values.clear();
    http.holdCalls = true;
    Start();
    ASSERT_TRUE(host.preferences.has("ID4"));
    EXPECT_NE(http.lastRequest().url.find("uid=" + *host.preferences.get("ID4") + "&"), std::string::npos);
}

TEST_F(ScoreScreen, TheQrTextIsPercentEncoded) {
    // Sent as it is, the '&' would end the sid value and start a parameter of its own. Encoded as
    // %26, the whole text stays a single value.
    mydata().qr = "http://x.example/t?a=1&b=2";
    http.holdCalls = true;
    Start();
    EXPECT_NE(http.lastRequest().url.find("&sid=http%3A%2F%2Fx.example%2Ft%3Fa%3D1%26b%3D2&ogrcevap="),
              std::string::npos)
        << http.lastRequest().url;
}

TEST_F(ScoreScreen, TheAnswerIsShownAsItArrives) {
    // The reply is queued before Start(), since the request goes out during the start, and one
    // further frame delivers it.
    http.reply(FakeHttpClient::ok("Net: 9.00 - Puan: 45.00 - Sıralama: 2 / 5"));
    auto& screen = Start();
    host.runner().frames(1);
    EXPECT_EQ(screen.txtsiralama->text, "Net: 9.00 - Puan: 45.00 - Sıralama: 2 / 5");
    EXPECT_TRUE(host.log.contains("WWW Ok! - result: Net: 9.00"));
}

TEST_F(ScoreScreen, AFailedRequestIsOnlyLogged) {
    const std::vector<HttpResponse> failures = {FakeHttpClient::transportError("Connection refused"),
                                                FakeHttpClient::httpError(400, "Eksik ya da hatalı değer.")};
    for (const HttpResponse& reply : failures) {
        SCOPED_TRACE(reply.error);
        // The client lives through both rounds, so the first round's request is dropped to let the
        // count below prove that a failure causes no second request.
        http.requests.clear();
        http.reply(reply);
        auto& screen = Start();
        const std::string before = screen.txtsiralama->text;
        host.runner().frames(3);
        EXPECT_EQ(screen.txtsiralama->text, before);
        EXPECT_TRUE(host.log.contains("WWW Error: " + reply.error));
        EXPECT_EQ(http.requests.size(), 1u);  // not retried
    }
}

TEST_F(ScoreScreen, ARunWithoutNetworkLogsTheRequestAsFailed) {
    // With no client at all the request still ends through the usual error path, with
    // kNoNetworkError as its text, and the ranking line keeps what it showed before.
    host.http = nullptr;
    auto& screen = Start();
    const std::string before = screen.txtsiralama->text;
    host.runner().frames(2);
    EXPECT_EQ(screen.txtsiralama->text, before);
    EXPECT_TRUE(host.log.contains(std::string("WWW Error: ") + kNoNetworkError));
}

TEST_F(ScoreScreen, HomeDependsOnTheModeAndGrafikOpensTheCharts) {
    // The flag is copied into Ogrenci: gohome leads to MainMenu when it is true and to
    // YgsOptikokuma when it is false. gografik is tried with true alone.
    const std::vector<std::tuple<std::string, bool, std::string>> ways = {
        {"gohome", true, "MainMenu"}, {"gohome", false, "YgsOptikokuma"}, {"gografik", true, "grafik"}};
    for (const auto& [handler, student, scene] : ways) {
        SCOPED_TRACE(handler + " -> " + scene);
        mydata().Ogrenci = student;
        http.holdCalls = true;
        Start().press(handler);
        // The handler merely asks for the new scene; the change takes place when this frame ends.
        host.runner().frames(1);
        EXPECT_EQ(host.engine().currentSceneName(), scene);
    }
}

// A question row bound to a fresh copy of the layout's template.
class ScoreRow : public ScoreScreen {
protected:
    // The grid is made just large enough and its last row is returned. Each call starts the screen
    // again, so rows to be used together must come from one call.
    Widget& Row(int index) {
        http.holdCalls = true;
        auto& screen = Start();
        screen.gridLayout->setRows(index + 1);
        return *screen.gridLayout->row(index);
    }
};

TEST_F(ScoreRow, SignFollowsTheResult) {
    // 0 means empty and 1 means right; the other values tried, 2 and the out-of-range -1, both
    // show the wrong sign.
    const std::vector<std::pair<int, std::string>> signs = {{0, "UI/bos"}, {1, "UI/dogru"}, {2, "UI/yanlis"}, {-1, "UI/yanlis"}};
    for (const auto& [result, image] : signs) {
        SCOPED_TRACE(result);
        // A new row and item per value are needed because set-up works once per item.
        hesaplaItem item(Row(0), host.log);
        item.result = result;
        item.setUp();
        EXPECT_EQ(item.cozum->image, image);
    }
}

TEST_F(ScoreRow, SetUpNumbersTheRowWhitensOddIndicesAndShowsDAndE) {
    Widget& even = Row(1);  // rows 0 and 1
    // Row 0 is reached through the parent of row 1. A second call to Row() would restart the
    // screen and leave the first reference behind.
    hesaplaItem first(*even.parent()->child("0"), host.log);
    hesaplaItem second(even, host.log);
    const Colour templateColour = first.background->color;
    // A red A and a hidden D are set on purpose, so the checks show that set-up whitens and
    // reveals them, and does not merely find them that way in the template.
    first.A->color = {1, 0, 0, 1};
    second.cgD->hide();
    first.setUp();
    second.setUp();
    EXPECT_EQ(first.info->text, "1");
    EXPECT_EQ(second.info->text, "2");
    EXPECT_EQ(first.background->color, templateColour);
    EXPECT_EQ(second.background->color, score::kWhite);
    EXPECT_TRUE(second.cgD->shown());
    EXPECT_TRUE(second.cgE->shown());
    EXPECT_EQ(first.A->color, score::kWhite);  // closeAll
    EXPECT_TRUE(first.oneTime);

    // Once only: a second set-up changes nothing.
    first.result = 1;
    first.setUp();
    EXPECT_EQ(first.cozum->image, "UI/bos");
}

TEST_F(ScoreRow, SetColorPaintsTheNamedChoiceAndAnyOtherValueMeansE) {
    hesaplaItem item(Row(0), host.log);
    const Colour green{0, 1, 0, 1};
    item.setColor("C", green);
    // "x" names no choice and falls through to E, while A keeps its white colour.
    item.setColor("x", green);
    EXPECT_EQ(item.C->color, green);
    EXPECT_EQ(item.E->color, green);
    EXPECT_EQ(item.A->color, score::kWhite);
}

TEST_F(ScoreRow, ARowLackingAWidgetIsLoggedAndKeepsWhatItGot) {
    Widget& row = Row(0);
    // The number is written before cgE is looked for and the sign after it. Result 1 would have
    // given "UI/dogru", so "UI/bos" is still the template's own image.
    row.remove(*row.find("cgE"));
    hesaplaItem item(row, host.log);
    item.result = 1;
    item.setUp();
    EXPECT_EQ(item.info->text, "1");
    EXPECT_TRUE(host.log.contains("hesaplaItem set-up: row has no widget 'cgE'"));
    EXPECT_EQ(item.cozum->image, "UI/bos");  // set-up stopped before the sign
}

TEST_F(ScoreRow, RemoveTakesTheRowOutOfItsGrid) {
    Widget& row = Row(1);
    // The grid is fetched before the removal, because the row must not be used once it has left
    // the grid. Of the two rows, one remains.
    ListGrid* grid = dynamic_cast<ListGrid*>(row.parent());
    hesaplaItem item(row, host.log);
    item.OnRemoveItem();
    EXPECT_EQ(grid->rowCount(), 1);
}

}  // namespace
}  // namespace zenvor::testing
