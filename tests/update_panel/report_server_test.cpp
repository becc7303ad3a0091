// The update against the reference report server on loopback, through the real HTTP
// client: the catalogue is replaced exactly when the server's catalogue date moves on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "panel_fixture.h"
#include "platform/net/curl_http_client.h"
#include "seed.h"
#include "server/harness.h"

namespace zenvor::testing {
namespace {

HttpOptions ShortTimeouts() {
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 10000;
    return options;
}

class ReportServerUpdate : public PanelFixture {
protected:
    ReportServerUpdate() {
        if (!server::seedDemo(reportServer.store)) throw std::logic_error("the demo store was not empty");
        settings.reportUrl = "http://127.0.0.1:" + std::to_string(reportServer.port);
        Open(&http);
    }

    // Presses the update button and steps frames until the update has ended.
    void Update() {
        scene().press("clickGuncelle");
        const bool ended = host.runner().untilInRealTime(
            [this] { return scene().routines().running() == 0; }, std::chrono::seconds(10));
        ASSERT_TRUE(ended) << "the update still waits for the server";
    }

    // Every test the server lists is in the local catalogue as the server has it.
    void ExpectServerCatalogue() {
        auto check = Manager();
        EXPECT_TRUE(check.Guncelmi(reportServer.store.catalogueDate()));
        for (const server::Test& t : reportServer.store.tests()) {
            const zenvor::Test local = check.TestGetir(std::to_string(t.testNo));
            EXPECT_EQ(local.test_no, std::to_string(t.testNo));
            EXPECT_EQ(local.sinif, t.sinif);
            EXPECT_EQ(local.test_adi, t.testAdi);
            EXPECT_EQ(local.unite_adi, t.uniteAdi);
            EXPECT_EQ(local.kitap_adi, t.kitapAdi);
            EXPECT_EQ(local.brans, t.brans);
            EXPECT_EQ(local.cevaplar, t.cevaplar);
        }
        EXPECT_EQ(check.TestGetir("1").test_no, "-1");
    }

    server::servertest::TestServer reportServer;
    CurlHttpClient http{ShortTimeouts()};
};

TEST_F(ReportServerUpdate, ReplacesTheCatalogueOnlyWhenTheServersDateMovesOn) {
    Update();
    ASSERT_EQ(Status(), "Uygulama güncellendi.") << "log ends: " << host.log.lines.back().text;
    EXPECT_EQ(panel().date, reportServer.store.catalogueDate());
    ExpectServerCatalogue();
    EXPECT_EQ(StatementsStartingWith("DELETE").size(), 1u);

    Update();
    EXPECT_EQ(Status(), "Uygulama güncel.");
    EXPECT_EQ(StatementsStartingWith("DELETE").size(), 1u);

    reportServer.store.addTests(
        {{105, "", "9", "Deneme 3", "Üslü Sayılar", "Zenvor Matematik 9", "Matematik", "ABCDEABCDEABCDEABCDE", 4}});
    Update();
    EXPECT_EQ(Status(), "Uygulama güncellendi.");
    EXPECT_EQ(StatementsStartingWith("DELETE").size(), 2u);
    ExpectServerCatalogue();
    EXPECT_EQ(Manager().TestGetir("105").unite_adi, "Üslü Sayılar");
    EXPECT_FALSE(panel().busy());
}

}  // namespace
}  // namespace zenvor::testing
