#pragma once
// Embedded web view boundary: shows a web page over the screen and reports the
// in-page messages its pages send by navigating to zenvor://PATH?ARG=VALUE&...
// Events run on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zenvor {

// One in-page message: the navigation's path and its decoded arguments, with the
// address of the page that sent it (the receiver decides whether to trust it).
struct WebMessage {
    std::string path;
    std::map<std::string, std::string> arguments;
    std::string pageUrl;

    bool has(const std::string& name) const { return arguments.count(name) != 0; }
    // The argument's value; empty when missing.
    std::string arg(const std::string& name) const {
        auto it = arguments.find(name);
        return it == arguments.end() ? std::string() : it->second;
    }
};

class WebView {
public:
    struct Events {
        // A page has finished loading: its HTTP status (0 when unknown) and address.
        std::function<void(int status, const std::string& url)> pageFinished;
        // The address the view was asked to load could not be reached at all (no network,
        // the server down, its name unknown): no page of the server's own came.
        std::function<void(const std::string& url)> pageFailed;
        // A page navigated to a zenvor:// address.
        std::function<void(const WebMessage& message)> messageReceived;
        // The user asked to close the view (back key with no page to go back to);
        // answer true to let it close.
        std::function<bool()> shouldClose;
    };

    virtual ~WebView() = default;
    virtual void setEvents(Events events) = 0;
    // Where the view sits, in screen pixels (Device::screenWidth/Height).
    virtual void setFrame(int x, int y, int width, int height) = 0;
    virtual void load(const std::string& url) = 0;
    // Shown and hidden over `transitionSeconds`, without an edge animation.
    virtual void show(double transitionSeconds) = 0;
    virtual void hide(double transitionSeconds) = 0;
    virtual bool visible() const = 0;
    // Back goes through the pages the user saw, never to a page that only sent a form
    // (going back to it would send the form again) or to the view's own error page.
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    // Forgets every page before the current one, so that back from here asks to close:
    // after a sign-in the pages that led to it are no place to go back to.
    virtual void clearHistory() = 0;
};

// Makes a web view for a scene; the scene owns it. Empty: this platform has none.
using WebViewFactory = std::function<std::unique_ptr<WebView>()>;

}  // namespace zenvor
