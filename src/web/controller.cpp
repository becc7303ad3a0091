/*
 * Drives one web view through sign-in, page loads, failures and the exit question. start() picks
 * an address and hands it to openWebView(), which attaches the handlers before loadTimed() begins
 * the load and its timer. From there control comes in through the view's events, the buttons and
 * the back key. loads_, finishedLoad_ and failedUrl_ tell the timers, the retry button and the way
 * back from the exit question how the loading went, while signedInFrom_ ties a sign-in message to
 * the page that finishes after it.
 */
#include "web/controller.h"

#include <utility>

#include "platform/in_page_message.h"
#include "state/mydata.h"
#include "state/preference_keys.h"
#include "state/unique_id.h"
#include "web/push_registration.h"
#include "web/web_addresses.h"

namespace zenvor::web {
namespace {

// A missing key reads as an empty string, so callers such as registerPushToken test only for
// empty.
std::string Stored(const Preferences& preferences, std::string_view key) {
    return preferences.get(key).value_or("");
}

}  // namespace

controller::controller(const Services& services, outbox::OutboxService* outbox)
    : Scene(services), outbox_(outbox) {
    useLayout(kSceneName);
    cgPanel = &widget<Group>("cgPanel");
    txtLoading = &widget<Label>("txtLoading");
    cgCikis = &widget<Group>("cgCikis");
    cgHata = &widget<Group>("cgHata");
    debugui = &widget<Label>("debugui");
    // Comes after the widget lookup, because progress is given the label that debugui points to.
    progress_ = std::make_unique<progress>(services.push, *debugui, services.log);
    handle("back", [this] { back(); });
    handle("btnEvetClick", [this] { btnEvetClick(); });
    handle("btnHayirClick", [this] { btnHayirClick(); });
    handle("btnAnaSayfaClick", [this] { btnAnaSayfaClick(); });
    handle("btnTekrarClick", [this] { btnTekrarClick(); });
}

controller::~controller() {
    // Routines and subscriptions call into this scene; they go first.
    stopAllRoutines();
    pushSubscription_.reset();
    progress_.reset();
    // The handlers capture this, so they are emptied while the members they use still exist.
    if (webView) webView->setEvents({});
}

void controller::start() {
    MyData& state = mydata();
    Preferences& preferences = services().preferences;
    const std::string token = Stored(preferences, prefkey::token);
    startPushCheck();
    if (auto routine = progress_->Start()) startRoutine(std::move(*routine));

    const StartAddress choice =
        ChooseStartAddress(state, token, Stored(preferences, prefkey::remember));
    state.runner = choice.runner;
    if (choice.setsSignedIn) state.uygulama_ici_gezinti = true;
    // With a stored token no "login" message has to arrive first, so the push token is registered
    // from here as well as from login().
    if (choice.signsInByToken) {
        state.login_ok = 1;
        registerPushToken(token);
    }
    openWebView(state.runner);
}

void controller::startPushCheck() {
    auto check = StartPushCheck(services().push, log());
    if (!check) return;
    // The subscription is made in the callback, so pushSubscription_ stays null until that runs.
    startRoutine(AwaitPushAvailability(std::move(check), log(), [this] {
        pushSubscription_ = std::make_unique<PushSubscription>(
            *services().push,
            PushHandlers{[this](const std::string& t) { OnTokenReceived(t); },
                         [this](const PushMessage& m) { OnMessageReceived(m); }});
    }));
}

void controller::openWebView(const std::string& url) {
    // An empty factory and one that returns null end the same way: webView stays null, and
    // onBackKey() then does nothing.
    if (services().webView) webView = services().webView();
    if (!webView) {
        log().error("giris: this platform has no web view");
        txtLoading->text = kNoWebViewMessage;
        return;
    }
    webView->setFrame(0, 0, device().screenWidth(), device().screenHeight());
    // Handlers first, so that no event of the first page is missed.
    AddNewWebWiew();
    log().info("giris: loading " + LoggableAddress(url));
    loadTimed(url);
}

void controller::loadTimed(const std::string& url) {
    webView->load(url);
    webView->show(kTransitionSeconds);
    // Each timed load gets its own number, by which its timer later knows whether it is still the
    // current one.
    startRoutine(PageTimeout(++loads_, url));
}

// url is taken by value because the coroutine outlives its caller: btnTekrarClick() passes a local
// string that is gone long before the wait ends.
Routine controller::PageTimeout(int load, std::string url) {
    co_await wait(kPageTimeoutSeconds);
    // Reports only if no page has finished since this load, no newer load has begun and no failure
    // is already on show. If load 1 fails and the user retries, loads_ is 2, so the timer of load
    // 1 wakes and does nothing.
    if (finishedLoad_ < load && load == loads_ && failedUrl_.empty()) {
        log().error("giris: no page within " + std::to_string(static_cast<int>(kPageTimeoutSeconds)) + " s");
        pageFailed(url);
    }
}

void controller::AddNewWebWiew() {
    WebView::Events events;
    events.messageReceived = [this](const WebMessage& m) { onWebMessage(m); };
    events.shouldClose = [this] { return shouldClose(); };
    events.pageFinished = [this](int status, const std::string& url) { pageFinished(status, url); };
    events.pageFailed = [this](const std::string& url) { pageFailed(url); };
    webView->setEvents(std::move(events));
}

void controller::pageFinished(int status, const std::string& url) {
    cgPanel->hide();
    // The event carries no load number, so the page counts for the latest load, which silences
    // every timer still waiting.
    finishedLoad_ = loads_;
    // Once signed in, the sign-in pages lie behind: back from the start page asks the
    // exit question instead of sending the form again or passing through to here.
    if (!signedInFrom_.empty() && url != signedInFrom_ && status >= 200 && status < 400) {
        signedInFrom_.clear();
        webView->clearHistory();
    }
}

void controller::pageFailed(const std::string& url) {
    log().error("giris: no answer from " + LoggableAddress(url));
    // Kept for three readers: btnTekrarClick() loads it again, btnHayirClick() returns to the
    // failure message while it is set, and PageTimeout() does not report a second time.
    failedUrl_ = url;
    cgPanel->hide();
    if (webView) webView->hide(0);
    cgHata->show();
}

void controller::btnTekrarClick() {
    cgHata->hide();
    // Emptied before the new load starts; were it still set, the new timer would stay silent and
    // btnHayirClick() would bring back the old failure message.
    const std::string url = std::exchange(failedUrl_, {});
    if (!webView || url.empty()) return;
    cgPanel->show();
    log().info("giris: loading " + LoggableAddress(url) + " again");
    loadTimed(url);
}

bool controller::shouldClose() {
    // The view is hidden, not destroyed, so btnHayirClick() can show it again with its page; the
    // question lies under it and could not be seen otherwise.
    webView->hide(kTransitionSeconds);
    askToClose(true);
    return false;
}

// The question stands alone: the loading cover and the status line go while it is
// asked, and come back as they were when it is answered "stay".
void controller::askToClose(bool asking) {
    if (asking) {
        cgCikis->show();
    } else {
        cgCikis->hide();
    }
    cgPanel->active = !asking;
    debugui->active = !asking;
}

void controller::onWebMessage(const WebMessage& message) {
    // Only the main server's own pages may sign in, open screens or quit.
    if (!SameOrigin(message.pageUrl, mydata().mainUrl)) {
        const std::string origin = UrlOrigin(message.pageUrl);
        // Logs the origin alone, not the full page address.
        log().error("giris: in-page message \"" + message.path + "\" from " +
                    (origin.empty() ? std::string("a page of no web origin") : origin) +
                    " ignored");
        return;
    }
    log().info("giris: in-page message \"" + message.path + "\"");
    if (message.path == "login") {
        login(message);
    } else if (message.path == "login2") {
        // The sign-in by token has been accepted; the start page follows by itself.
        signedInFrom_ = message.pageUrl;
        // The session is good again: results refused for want of one go under it.
        if (outbox_ != nullptr) outbox_->signedIn();
    } else if (message.path == "qr_cam") {
        loadScene("qr_cam");
    } else if (message.path == "optic_read") {
        if (!message.has("test_no")) {
            log().error("giris: in-page message \"optic_read\" lacks test_no; ignored");
            return;
        }
        loadScene("optik_oku");
    } else if (message.path == "app_exit") {
        device().quit();
    } else {
        log().info("giris: unknown in-page message ignored");
    }
}

void controller::login(const WebMessage& message) {
    const bool remembered = message.arg("remember") == "1";
    // Everything is checked before anything is stored, so an incomplete message changes neither
    // the state nor the preferences. With remember "0", location and token are enough; with "1",
    // username and password must be there too.
    const bool complete = message.has("location") && message.has("token") &&
                          message.has("remember") &&
                          (!remembered || (message.has("username") && message.has("password")));
    if (!complete) {
        log().error("giris: in-page message \"login\" lacks an argument; ignored");
        return;
    }
    MyData& state = mydata();
    Preferences& preferences = services().preferences;
    const std::string location = message.arg("location");
    const std::string token = message.arg("token");
    state.uygulama_ici_gezinti = true;
    preferences.set(prefkey::location, location);
    preferences.set(prefkey::token, token);
    // Results refused for want of a session go now, under the new one.
    if (outbox_ != nullptr) outbox_->signedIn();
    preferences.set(prefkey::remember, message.arg("remember"));
    registerPushToken(token);
    if (remembered) {
        preferences.set(prefkey::username, message.arg("username"));
        preferences.set(prefkey::password, message.arg("password"));
    } else {
        // Not to be remembered: no earlier password stays behind either.
        preferences.remove(prefkey::username);
        preferences.remove(prefkey::password);
    }
    state.locationUrl = location;
    // Set before the load below, so that the start page is already recognised as the first other
    // page when it finishes.
    signedInFrom_ = message.pageUrl;
    const std::string address = StartPageAddress(state, location);
    // StartPageAddress may answer with something other than the plain joined address; the
    // comparison is how that case is noticed and logged.
    if (address != state.mainUrl + location)
        log().error("giris: the start page of \"login\" leads off the main server; opening its root");
    webView->load(address);
}

// Called at start with a stored token and at each complete "login". Without a stored push token
// nothing is sent, and GetUniqueID, which may create and store the identifier, is not called.
void controller::registerPushToken(const std::string& token) {
    const std::string fcm = Stored(services().preferences, prefkey::fcmToken);
    if (fcm.empty()) return;
    const Services& s = services();
    startRoutine(JsonVeriGetir(fcm, token, GetUniqueID(s.preferences, s.clock, s.random, s.log),
                               OperatingSystemName()));
}

// The strings are taken by value so that they live in the coroutine across the request. A failure
// is only logged; the next sign-in, or the next start that signs in by token, sends the
// registration again.
Routine controller::JsonVeriGetir(std::string fcm, std::string token, std::string device_id,
                                  std::string os) {
    HttpRequest request = BuildPushRegistration(mydata().mainUrl + mydata().fcmApiUrl, token, fcm,
                                                device_id, os);
    const HttpResponse response = co_await zenvor::request(services().http, request);
    if (response.ok()) {
        log().info(kRegistrationResultPrefix + response.body);
    } else {
        log().error("giris: push token registration failed: " + response.error);
    }
}

void controller::OnTokenReceived(const std::string& token) {
    // Registered at the next sign-in, not now.
    services().preferences.set(prefkey::fcmToken, token);
}

void controller::OnMessageReceived(const PushMessage& message) {
    log().info("Received a new message from: " + message.from);
}

// Does not ask canGoBack() itself; onBackKey() does so before calling it, the "back" button does
// not.
void controller::back() {
    if (webView) webView->goBack();
}

void controller::btnEvetClick() { device().quit(); }

void controller::btnHayirClick() {
    askToClose(false);
    if (!failedUrl_.empty()) {
        cgHata->show();  // the view holds no page to come back to
    } else if (webView) {
        webView->show(kTransitionSeconds);
    }
}

void controller::btnAnaSayfaClick() { loadScene("menu"); }

void controller::onBackKey() {
    if (!webView) return;
    // The failure message is tested first, because the view is hidden both behind it and behind
    // the exit question, so visible() alone cannot tell them apart. After a failed load, one press
    // swaps the message for the question; a second finds the message gone and the view hidden, and
    // btnHayirClick() brings the message back.
    if (cgHata->shown()) {
        // Nothing to go back to in the view: the question whether to leave.
        cgHata->hide();
        askToClose(true);
    } else if (!webView->visible()) {
        btnHayirClick();
    } else if (webView->canGoBack()) {
        back();
    } else {
        shouldClose();
    }
}

void RegisterWebScene(SceneRegistry& registry, outbox::OutboxService* outbox) {
    // The factory copies only the pointer, so the outbox must outlive the registry and the scenes
    // made from it.
    registry.add(std::string(controller::kSceneName), [outbox](const Services& services) {
        return std::make_unique<controller>(services, outbox);
    });
}

}  // namespace zenvor::web
