#pragma once
// The embedded web view on the desktop: a Qt WebEngine view laid over the shell's
// scene view while the scene shows it. Only http and https pages are shown; every
// other scheme is refused. zenvor:// is the application's own scheme: a navigation
// of the top frame to it is handed to the scheme's handler, which knows the origin
// of the document that started it, and becomes an in-page message only when that
// document is on the top page's own site (a frame inside it could be any site).
#include <functional>
#include <memory>
#include <set>

#include <QPointer>
#include <QWebEngineView>
#include <QWidget>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/webview.h"

namespace zenvor::desktop {

class QtWebView final : public WebView {
public:
    // `parent` is the widget the view lies over (the scene view); frames are in the
    // device's screen pixels, which cover the whole parent.
    QtWebView(QWidget& parent, const Device& device, Log& log);
    ~QtWebView() override;

    void setEvents(Events events) override;
    void setFrame(int x, int y, int width, int height) override;
    void load(const std::string& url) override;
    void show(double transitionSeconds) override;
    void hide(double transitionSeconds) override;
    bool visible() const override;
    bool canGoBack() const override;
    void goBack() override;
    void clearHistory() override;

    QWebEngineView* view() const { return view_; }

private:
    class Page;
    class ResizeWatch;
    void place();
    void backKey();
    void messageArrived(const QUrl& url, const QUrl& initiator);
    void loadingChanged(int status);
    // A page finished: whether back may return to its history entry.
    void notePage(bool failedWithoutAPage);
    // The nearest earlier history entry back may return to; -1 when none.
    int backTarget() const;

    QPointer<QWidget> parent_;
    const Device& device_;
    Log& log_;
    QPointer<QWebEngineView> view_;
    QPointer<Page> page_;
    std::unique_ptr<ResizeWatch> resizeWatch_;
    Events events_;
    QRect frame_;  // screen pixels; empty: the whole parent
    // History entries back passes over: pages that a form led to (back would send the
    // form again, or show the browser's "Confirm Form Resubmission") and the view's own
    // error pages. By index in the view's history.
    std::set<int> passOver_;
    bool formSent_ = false;  // the navigation under way was sent by a form
};

// Registers zenvor:// with Qt WebEngine as the application's own scheme. Call once,
// before the QApplication is made.
void RegisterMessageScheme();

// Web views over the widget `parent()` returns (nullptr: none yet, no web view).
WebViewFactory MakeWebViewFactory(std::function<QWidget*()> parent, const Device& device, Log& log);

}  // namespace zenvor::desktop
