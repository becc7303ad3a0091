#pragma once
// WebView as an iframe over the scene. The page passes on the in-page messages a
// framed page posts to it (a cross-origin frame's navigations cannot be seen from
// outside) only from that frame and from the origin last loaded into it; here, as
// on the desktop, a message counts only when the page that sent it is on the site
// of the page shown. Whether the frame can go back is known only for a frame on the
// page's own origin; for any other the answer is no, and the back key then asks
// whether to close, as the desktop's does on the first page.
#include <string>

#include "platform/browser/live_table.h"
#include "platform/log.h"
#include "platform/webview.h"

namespace zenvor::browser {

class BrowserWebView final : public WebView {
public:
    explicit BrowserWebView(Log& log);
    ~BrowserWebView() override;
    BrowserWebView(const BrowserWebView&) = delete;
    BrowserWebView& operator=(const BrowserWebView&) = delete;

    void setEvents(Events events) override { events_ = std::move(events); }
    void setFrame(int x, int y, int width, int height) override;
    void load(const std::string& url) override;
    void show(double transitionSeconds) override;
    void hide(double transitionSeconds) override;
    bool visible() const override { return visible_; }
    bool canGoBack() const override;
    void goBack() override;
    // The frame's history cannot be cleared from outside: the page passes over every
    // entry before the page this view last heard had loaded (the one a sign-in led to),
    // even when the frame has gone on since.
    void clearHistory() override;

    // The page's side (exports.cpp), run in a frame.
    void loaded(int status, const std::string& url);
    // The address loaded could not be reached (the page's probe of it found no answer).
    void failed(const std::string& url);
    void message(const std::string& url, const std::string& pageUrl);

    static BrowserWebView* find(int id);

private:
    Log& log_;
    Events events_;
    int id_ = 0;
    bool visible_ = false;
    std::string shown_;  // the address last loaded
    int pagesLoaded_ = 0;  // load answers heard so far; the page numbers them alike
};

// Web views for the scenes that ask for one.
WebViewFactory MakeBrowserWebViewFactory(Log& log);

}  // namespace zenvor::browser
