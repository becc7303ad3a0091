// The application drains the outbox from its start and on every screen, not only
// while the scanning screen is open.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/fake_network_status.h"
#include "platform/headless/headless_host.h"
#include "outbox/outbox_service.h"
#include "state/mydata.h"

namespace fs = std::filesystem;

namespace zenvor::outbox {
namespace {

const char* kStored = R"({"status":true,"message":"","result_id":"7","info":"Sonucunuz kaydedildi."})";

std::string Part(const HttpRequest& r, const std::string& name) {
    for (const auto& p : r.parts)
        if (p.name == name) return p.value;
    return "(none)";
}

class AppOutbox : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMyData(Settings{});
        data = fs::temp_directory_path() / ("zenvor-app-outbox-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
        // Stand-ins for screens that know nothing of the outbox.
        for (const char* name : {"menu", "giris"}) host.registry.add<Scene>(name);
        host.http = &http;
        host.network = &network;
        host.dataFolder = data;
    }
    void TearDown() override { fs::remove_all(data); }

    // A result an earlier run could not send.
    void queueFromAnEarlierRun(const std::string& uploadId, int dogru) {
        Outbox(OutboxFile(data)).add("ZNV-20-0001", {dogru, 3, 1, dogru - 0.75, 60, "AB *", "12345"},
                                     uploadId, host.clock.now());
    }
    // The application's start: its outbox opens, then the first screen.
    void startOn(const std::string& scene) {
        outbox = std::make_unique<OutboxService>(host.services());
        host.everyFrame = [this] { outbox->poll(); };
        host.start(scene);
    }
    int waiting() { return Outbox(OutboxFile(data)).count(); }

    fs::path data;
    FakeHttpClient http;
    FakeNetworkStatus network{true};
    std::unique_ptr<OutboxService> outbox;
    HeadlessHost host;
};

TEST_F(AppOutbox, WhatAnEarlierRunLeftIsSentAtStartOnTheHomeScreenOldestFirst) {
    queueFromAnEarlierRun("u-old", 11);
    queueFromAnEarlierRun("u-new", 12);
    host.preferences.set("token", "tok-1");
    http.handler = [](const HttpRequest&) { return FakeHttpClient::ok(kStored); };
    startOn("menu");
    EXPECT_EQ(outbox->waiting(), 2);
    // The sign-in changes before the sends: the token is the one at sending time.
    host.preferences.set("token", "tok-2");
    host.runner().frames(6);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(Part(http.requests[0], "upload_id"), "u-old");
    EXPECT_EQ(Part(http.requests[1], "upload_id"), "u-new");
    EXPECT_EQ(Part(http.requests[1], "token"), "tok-2");
    EXPECT_EQ(http.requests[0].url, mydata().mainUrl + mydata().apiUrl);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(outbox->waiting(), 0);
    EXPECT_EQ(host.engine().currentSceneName(), "menu");
}

TEST_F(AppOutbox, AFailureThenTheNetworksReturnSendsItFromAnotherScreen) {
    queueFromAnEarlierRun("u-1", 14);
    http.reply(FakeHttpClient::transportError());
    startOn("menu");
    host.runner().frames(3);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(waiting(), 1);

    network.reachable = false;
    host.engine().loadScene("giris");
    host.runner().frames(10);
    EXPECT_EQ(http.requests.size(), 1u);  // nothing tried without a network

    http.reply(FakeHttpClient::ok(kStored));
    network.reachable = true;  // well before the pause after the failure is over
    host.runner().frames(3);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(Part(http.requests[1], "upload_id"), "u-1");
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(host.engine().currentSceneName(), "giris");
}

TEST_F(AppOutbox, AFailedTryWaitsOutItsPauseOnWhateverScreen) {
    queueFromAnEarlierRun("u-1", 14);
    http.reply(FakeHttpClient::httpError(500));
    startOn("menu");
    host.runner().frames(3);
    host.engine().loadScene("giris");
    http.reply(FakeHttpClient::ok(kStored));
    host.runner().frames(3);
    EXPECT_EQ(http.requests.size(), 1u);  // not hammered every frame
    host.clock.time += std::chrono::seconds(31);
    host.runner().frames(3);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(waiting(), 0);
}

TEST_F(AppOutbox, AResultRefusedForWantOfASessionGoesAtTheNextSignIn) {
    queueFromAnEarlierRun("u-1", 14);
    http.reply(FakeHttpClient::ok(R"({"status":false,"message":"Oturum yok"})"));
    startOn("menu");
    host.runner().frames(3);
    ASSERT_EQ(http.requests.size(), 1u);
    http.reply(FakeHttpClient::ok(kStored));
    host.clock.time += std::chrono::seconds(120);
    host.runner().frames(3);
    EXPECT_EQ(http.requests.size(), 1u);  // a refusal is not sent again on its own
    host.preferences.set("token", "tok-new");
    outbox->signedIn();  // as the sign-in screen does once it holds the new token
    host.runner().frames(3);
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(Part(http.requests[1], "token"), "tok-new");
    EXPECT_EQ(waiting(), 0);
}

}  // namespace
}  // namespace zenvor::outbox
