/*
 * Drives one of the page's frames by number and turns the page's answers into web view events.
 * Calls go out with id_, and answers find their view through the live table. load() records the
 * address in shown_, against which message() later checks the sender's site.
 */
#include "platform/browser/browser_web_view.h"

#include "platform/browser/page.h"
#include "platform/in_page_message.h"

namespace zenvor::browser {
namespace {

LiveTable<BrowserWebView>& WebViews() {
    static LiveTable<BrowserWebView> table;
    return table;
}

}  // namespace

BrowserWebView* BrowserWebView::find(int id) { return WebViews().find(id); }

BrowserWebView::BrowserWebView(Log& log) : log_(log) {
    // The number must exist first, as the page knows the frame by it.
    id_ = WebViews().add(this);
    page::webOpen(id_);
}

BrowserWebView::~BrowserWebView() {
    page::webClose(id_);
    WebViews().remove(id_);
}

void BrowserWebView::setFrame(int x, int y, int width, int height) { page::webFrame(id_, x, y, width, height); }

void BrowserWebView::load(const std::string& url) {
    // Only web pages; the desktop's view refuses every other scheme too.
    if (UrlOrigin(url).empty()) {
        log_.error("web view: refused to load a non-web address");
        return;
    }
    // A refused address leaves the old one in place, and loaded() does not change it either.
    shown_ = url;
    page::webLoad(id_, url);
}

void BrowserWebView::show(double transitionSeconds) {
    // Changes at once, not when the transition ends.
    visible_ = true;
    page::webShow(id_, transitionSeconds);
}

void BrowserWebView::hide(double transitionSeconds) {
    visible_ = false;
    page::webHide(id_, transitionSeconds);
}

// The frame's own history answers: it holds a page from the moment the frame shows it,
// while its load answer reaches the core only a frame after the page has finished.
bool BrowserWebView::canGoBack() const { return page::webCanGoBack(id_); }

void BrowserWebView::goBack() { page::webBack(id_); }

// After three load answers this sends 3, so the page passes over the entries before the third.
void BrowserWebView::clearHistory() { page::webForgetBefore(id_, pagesLoaded_); }

void BrowserWebView::loaded(int status, const std::string& url) {
    // Counted before the event, so a clearHistory() called from pageFinished includes this page.
    ++pagesLoaded_;
    // Only the origin is logged, as the rest of an address can carry private values.
    log_.info("web view: page finished with status " + std::to_string(status) + ": " + UrlOrigin(url));
    if (events_.pageFinished) events_.pageFinished(status, url);
}

void BrowserWebView::failed(const std::string& url) {
    log_.error("web view: no answer from " + UrlOrigin(url));
    if (events_.pageFailed) events_.pageFailed(url);
}

void BrowserWebView::message(const std::string& url, const std::string& pageUrl) {
    auto parsed = ParseInPageMessage(url, shown_);
    if (!parsed) return;
    if (!SameOrigin(pageUrl, shown_)) {
        log_.error("web view: in-page message \"" + parsed->path + "\" from " +
                   (UrlOrigin(pageUrl).empty() ? std::string("no web page") : UrlOrigin(pageUrl)) +
                   ", not the shown page's site; ignored");
        return;
    }
    if (events_.messageReceived) events_.messageReceived(*parsed);
}

WebViewFactory MakeBrowserWebViewFactory(Log& log) {
    // The log is held by reference and must outlive the factory and its views.
    return [&log]() -> std::unique_ptr<WebView> { return std::make_unique<BrowserWebView>(log); };
}

}  // namespace zenvor::browser
