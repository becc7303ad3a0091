#pragma once
// The web screen (scene "giris"): shows the main server's pages in an embedded web
// view, signs the user in (by the sign-in page or by the stored token), acts on the
// pages' in-page messages and registers the push token with the main server.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "outbox/outbox_service.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/widgets.h"
#include "platform/push.h"
#include "platform/webview.h"
#include "web/progress.h"
#include "web/push_subscription.h"

namespace zenvor::web {

inline constexpr const char* kNoWebViewMessage = "Bu platformda web görünümü yok.";
inline constexpr double kTransitionSeconds = 0.4;
// A page the view was asked for that has not finished by then counts as unreachable: a
// server that takes the connection and never answers would keep "Yükleniyor..." up for good.
inline constexpr double kPageTimeoutSeconds = 30;

class controller : public Scene {
public:
    static constexpr std::string_view kSceneName = "giris";

    // `outbox`: the application's, woken by a sign-in; nullptr: none.
    controller(const Services& services, outbox::OutboxService* outbox);
    ~controller() override;

    // Reads the stored token, starts the push check, chooses the address, creates
    // the web view and loads it.
    void start() override;
    // Back one page; at the first page the exit question; with the question shown,
    // back to the page.
    void onBackKey() override;

    // Subscribes the web view's message, should-close and page-finished handlers.
    void AddNewWebWiew();
    // Sends the push-token registration and logs its outcome.
    Routine JsonVeriGetir(std::string fcm, std::string token, std::string device_id,
                          std::string os);
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);
    // Buttons.
    void back();
    void btnEvetClick();
    void btnHayirClick();
    // The exit question's way back into the application: the home screen.
    void btnAnaSayfaClick();
    // The message that the page could not be reached: the same address again.
    void btnTekrarClick();

    // Widgets of the layout; the layout owns them.
    Group* cgPanel = nullptr;   // cover until a page has loaded
    Label* txtLoading = nullptr;
    Group* cgCikis = nullptr;   // the exit question under the web view
    Group* cgHata = nullptr;    // the page could not be reached: try again, or home
    Label* debugui = nullptr;   // progress's label
    // Null when the platform has no web view.
    std::unique_ptr<WebView> webView;

private:
    void onWebMessage(const WebMessage& message);
    void login(const WebMessage& message);
    bool shouldClose();
    // Starts the registration with the stored push token, if there is one.
    void registerPushToken(const std::string& token);
    void startPushCheck();
    void openWebView(const std::string& url);

    // The page that sent the latest sign-in message: the first other page to finish
    // after it starts the view's history afresh. Empty when no sign-in is under way.
    std::string signedInFrom_;
    void pageFinished(int status, const std::string& url);
    // No page came: the view's own error page would say nothing to the user (or say it
    // in English), so the screen says it, over the hidden view.
    void pageFailed(const std::string& url);
    std::string failedUrl_;
    // Loads `url` into the view under the cover, timed by kPageTimeoutSeconds.
    void loadTimed(const std::string& url);
    Routine PageTimeout(int load, std::string url);
    int loads_ = 0;           // loads asked for so far
    int finishedLoad_ = 0;    // the latest of them a page finished for
    // The exit question over everything the screen shows, or gone again.
    void askToClose(bool asking);

    outbox::OutboxService* outbox_;
    std::unique_ptr<progress> progress_;
    std::unique_ptr<PushSubscription> pushSubscription_;
};

// Registers "giris"; a sign-in wakes `outbox` (nullptr: none).
void RegisterWebScene(SceneRegistry& registry, outbox::OutboxService* outbox);

}  // namespace zenvor::web
