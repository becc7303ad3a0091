// The score calculator against the reference server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/headless_host.h"
#include "platform/net/curl_http_client.h"
#include "results/score/hesapla_view.h"
#include "server/harness.h"
#include "state/mydata.h"

namespace zenvor::testing {
namespace {

namespace servertest = server::servertest;

TEST(ScoreLoopback, TheServersRankingTextIsShown) {
    servertest::TestServer srv;
    srv.addFixture();
    ResetMyData(Settings{});
    mydata().qr = "ZNV-20-0001";
    Settings settings;
    // The port is known only once the server is up, so the address is put together here and must
    // be in place before the screen starts.
    settings.scoreUrl = "http://127.0.0.1:" + std::to_string(srv.port);
    CurlHttpClient http(servertest::loopbackHttp());
    HeadlessHost host;
    host.http = &http;
    host.settings = &settings;
    host.random.values = {1, 2};
    RegisterScoreScene(host.registry);

    host.start("hesaplaView");
    auto& screen = host.scene<score::hesaplaView>();
    // The reply crosses a real socket, so the wait runs on real time. A logged error also ends it,
    // so a failed request shows up below as a wrong text.
    ASSERT_TRUE(host.runner().untilInRealTime(
        [&] { return !screen.txtsiralama->text.empty() || host.log.contains("WWW Error"); }));
    // Nothing was graded, hence the zeros, and the sole result ranks 1 of 1.
    EXPECT_EQ(screen.txtsiralama->text, "Net: 0.00 - Puan: 0.00 - Sıralama: 1 / 1");
}

}  // namespace
}  // namespace zenvor::testing
