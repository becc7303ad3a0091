#pragma once
// The web screen in a headless engine with a fake web view, a fake push client and
// a fake HTTP client; stand-ins for the screens it opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/fake_push_client.h"
#include "platform/fakes/fake_web_view.h"
#include "platform/headless/headless_host.h"
#include "state/mydata.h"
#include "state/settings.h"
#include "web/controller.h"

namespace zenvor::web::test {

inline constexpr const char* kMain = "http://main.test:8080";
inline constexpr const char* kToken = "9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c";

class Stub : public Scene {
public:
    using Scene::Scene;
};

class WebScreen : public ::testing::Test {
protected:
    void SetUp() override {
        Settings settings;
        settings.mainUrl = kMain;
        settings.institutionCode = "12345";
        ResetMyData(settings);
        RegisterWebScene(host.registry, nullptr);
        host.registry.add<Stub>("qr_cam");
        host.registry.add<Stub>("optik_oku");
        host.registry.add<Stub>("menu");
        // The device identifier draws two numbers at every call.
        for (int i = 0; i < 20; ++i) host.random.values.push_back(1000 + i);
    }
    void TearDown() override {
        runner_.reset();
        engine_.reset();
        ResetMyData(Settings{});
    }

    // Opens "giris" (a fresh engine the first time) and runs its first frame.
    void open() {
        if (!engine_) {
            Services s = host.services();
            s.http = &http;
            s.webView = withWebView ? views.factory() : WebViewFactory{};
            s.push = pushClient ? pushClient.get() : &push;
            engine_ = std::make_unique<Engine>(s, host.registry);
            runner_ = std::make_unique<HeadlessRunner>(*engine_);
        }
        engine_->loadScene("giris");
        runner_->frames(1);
    }
    void frames(int n = 1) { runner_->frames(n); }
    std::string sceneName() const { return engine_->currentSceneName(); }
    controller& screen() { return *engine_->currentScene<controller>(); }
    FakeWebView& view() { return *views.current; }
    std::string stored(const std::string& key) const {
        return host.preferences.get(key).value_or("<none>");
    }
    std::string signInPage() const {
        return std::string(kMain) + "/login_mobile.php?ver=2&corporation=12345&app_key=com.zenvor.vendramoli";
    }
    std::string tokenSignIn(const std::string& token = kToken) const {
        return std::string(kMain) + "/controller/action_login_token.php?action=token_login&token=" +
               token + "&corporation=12345";
    }
    // A page of the main server sends the message.
    void send(const std::string& message) { view().navigate(message, std::string(kMain) + "/anasayfa.php"); }

    HeadlessHost host;
    FakeWebViews views;
    FakePushClient push;
    // Another push client in place of `push`; it outlives the engine.
    std::unique_ptr<PushClient> pushClient;
    FakeHttpClient http;
    bool withWebView = true;
    Engine& engine() { return *engine_; }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessRunner> runner_;
};

}  // namespace zenvor::web::test
