// The timer screen's student sign-in against the reference server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/headless_host.h"
#include "platform/net/curl_http_client.h"
#include "results/timer/gettime.h"
#include "server/harness.h"
#include "state/mydata.h"

namespace zenvor::testing {
namespace {

namespace servertest = server::servertest;

// One scene takes both attempts in turn: the refused code must leave it usable, as the right code
// is sent without starting it again.
TEST(TimerLoopback, AStudentCodeSignsInAndAWrongOneDoesNot) {
    servertest::TestServer srv;
    srv.addFixture();
    ResetMyData(Settings{});
    Settings settings;
    settings.studentUrl = "http://127.0.0.1:" + std::to_string(srv.port);
    CurlHttpClient http(servertest::loopbackHttp());
    HeadlessHost host;
    host.http = &http;
    host.settings = &settings;
    RegisterTimerScene(host.registry);
    // An empty scene gives the sign-in a place to go; only its name is checked.
    host.registry.add<Scene>("MainMenu");
    // The reply comes over a real socket, so frames run by the real clock until the condition
    // holds; a fixed number of frames could be over before the server answers.
    const auto stepUntil = [&](const std::function<bool()>& done) {
        return host.runner().untilInRealTime(done);
    };

    host.start("gettime");
    host.scene<timer::gettime>().verigonder("YANLIS-KOD");
    // Waits for the logged reply first. Without this, the check for a missing uid would pass
    // simply because no answer had come yet.
    ASSERT_TRUE(stepUntil([&] { return host.log.contains("gelenveri : "); }));
    EXPECT_FALSE(host.preferences.has("uid"));

    host.scene<timer::gettime>().verigonder(servertest::kStudentCode);
    ASSERT_TRUE(stepUntil([&] { return host.engine().currentSceneName() == "MainMenu"; }));
    EXPECT_EQ(host.preferences.values.at("uid"), srv.ayse.uid);
    EXPECT_EQ(host.preferences.values.at("tur"), "ogrenci");
}

}  // namespace
}  // namespace zenvor::testing
