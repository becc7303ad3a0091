#pragma once
// A web view for tests: records what the scene asks of it and plays a page's part
// on command (finish loading, send an in-page message, press back).
#include <memory>
#include <string>
#include <vector>

#include "platform/in_page_message.h"
#include "platform/webview.h"

namespace zenvor {

class FakeWebView final : public WebView {
public:
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
    };

    ~FakeWebView() override {
        if (onDestroyed) onDestroyed(this);
    }

    void setEvents(Events e) override { events = std::move(e); }
    void setFrame(int x, int y, int width, int height) override { frame = {x, y, width, height}; }
    void load(const std::string& url) override {
        loads.push_back(url);
        history.push_back(url);
    }
    void show(double transitionSeconds) override {
        shown = true;
        lastTransition = transitionSeconds;
    }
    void hide(double transitionSeconds) override {
        shown = false;
        lastTransition = transitionSeconds;
    }
    bool visible() const override { return shown; }
    bool canGoBack() const override { return history.size() > 1; }
    void goBack() override {
        ++backs;
        if (canGoBack()) history.pop_back();
    }

    void clearHistory() override {
        ++clears;
        if (history.size() > 1) history.erase(history.begin(), history.end() - 1);
    }

    // The page now shown; empty before the first load.
    std::string currentUrl() const { return history.empty() ? std::string() : history.back(); }

    // The current page finished loading.
    void finishLoading(int status = 200) {
        if (events.pageFinished) events.pageFinished(status, currentUrl());
    }
    // The current page could not be reached: the view's own error page, then the failure.
    void failLoading() {
        if (events.pageFinished) events.pageFinished(0, currentUrl());
        if (events.pageFailed) events.pageFailed(currentUrl());
    }
    // The current page (or `fromPage`) navigates to `url`: a zenvor:// address is
    // delivered as a message and not followed; any other address is followed.
    void navigate(const std::string& url, std::string fromPage = {}) {
        if (fromPage.empty()) fromPage = currentUrl();
        if (auto message = ParseInPageMessage(url, fromPage)) {
            if (events.messageReceived) events.messageReceived(*message);
            return;
        }
        history.push_back(url);
    }
    // The back key inside the view: one page back, else the should-close question.
    void pressBack() {
        if (canGoBack()) {
            goBack();
            return;
        }
        if (events.shouldClose && events.shouldClose()) shown = false;
    }

    Events events;
    Frame frame;
    std::vector<std::string> loads;    // every load() in order
    std::vector<std::string> history;  // pages, the current one last
    bool shown = false;
    double lastTransition = -1;
    int backs = 0;
    int clears = 0;
    std::function<void(FakeWebView*)> onDestroyed;
};

// Makes fake web views and keeps track of the one alive (the scene owns it).
class FakeWebViews {
public:
    WebViewFactory factory() {
        return [this] {
            auto view = std::make_unique<FakeWebView>();
            view->onDestroyed = [this](FakeWebView* gone) {
                if (current == gone) current = nullptr;
            };
            current = view.get();
            ++made;
            return view;
        };
    }
    FakeWebView* current = nullptr;
    int made = 0;
};

}  // namespace zenvor
