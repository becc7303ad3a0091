// The review's ranking request against the reference server on loopback, through the
// real HTTP client, on to the charts.
#include <chrono>
#include <thread>

#include "review_fixture.h"

#include "platform/net/curl_http_client.h"
#include "server/harness.h"

namespace zenvor::review::test {
namespace {

TEST_F(ReviewScreen, RankingFromTheReferenceServerReachesTheCharts) {
    server::servertest::TestServer server;
    server.addFixture();
    const std::string key = server::servertest::key(20);
    Catalogue({MakeTest("201", key)});
    settings.reportUrl = "http://127.0.0.1:" + std::to_string(server.port);
    CurlHttpClient client;
    host.http = &client;

    // 12 correct, 3 wrong, 5 empty.
    std::vector<std::string> answers;
    for (int i = 0; i < 20; ++i) {
        const char right = key[i];
        const char wrong = right == 'A' ? 'B' : 'A';
        answers.emplace_back(i < 12 ? std::string(1, right) : i < 15 ? std::string(1, wrong) : " ");
    }
    Open("201", answers);
    ASSERT_EQ(review().net->text, "11.25");
    review().press("LoadingPanelOpen");
    ASSERT_TRUE(host.runner().untilInRealTime([&] { return sceneName() == "grafik"; }))
        << review().txtInfo->text;

    // The only result on the server is this one: every average is its net.
    EXPECT_FLOAT_EQ(mydata().siralamaVeri.genelOrtalama, 11.25f);
    EXPECT_EQ(mydata().siralamaVeri.genelKatilim, "1");
    host.runner().frames(1);  // the charts start in their first frame
    auto& charts = host.scene<charts::grafik>();
    EXPECT_EQ(charts.txtGenelOrtalama->text, "11.25");
    EXPECT_EQ(charts.txtIlceKatilim->text, "1");
    EXPECT_EQ(charts.txtNet->text, "11.00");
    EXPECT_FLOAT_EQ(charts.slOgrenci->value, 55.0f);
}

}  // namespace
}  // namespace zenvor::review::test
