#include "platform/desktop/qt_web_view.h"

#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <list>

#include "platform/in_page_message.h"

namespace zenvor::desktop {
namespace {

// What may be logged of an address: no query (a sign-in by token carries the
// token there), no fragment, no user information.
std::string Loggable(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString()
        .toStdString();
}

constexpr const char kScheme[] = "zenvor";

// What the scheme of an address says about it in the log: the scheme alone, never
// what follows (a message or a foreign address may carry a token).
std::string SchemeOnly(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme.isEmpty() ? std::string("an address without a scheme") : "a \"" + scheme.toStdString() + ":\" address";
}

// Where a top-frame navigation to zenvor:// waits for the scheme handler, so that
// the handler's request is known to be that navigation (not an image or a fetch)
// and reaches the page that let it through.
using MessageSink = std::function<void(const QUrl& url, const QUrl& initiator)>;

class MessageSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // One handler for the profile all views share.
    static MessageSchemeHandler& On(QWebEngineProfile& profile) {
        if (auto* installed = profile.urlSchemeHandler(kScheme))
            return static_cast<MessageSchemeHandler&>(*const_cast<QWebEngineUrlSchemeHandler*>(installed));
        auto* handler = new MessageSchemeHandler(&profile);
        profile.installUrlSchemeHandler(kScheme, handler);
        return *handler;
    }

    void expect(const QUrl& url, QObject* page, MessageSink sink) {
        pending_.push_back({url, QPointer<QObject>(page), std::move(sink)});
        if (pending_.size() > 16) pending_.pop_front();  // navigations that never reached here
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        const QUrl initiator = job->initiator();
        // Never a page to show: the navigation ends here and the page stays.
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->url != url) continue;
            Pending found = std::move(*it);
            pending_.erase(it);
            if (found.page && found.sink) found.sink(url, initiator);
            return;
        }
    }

private:
    struct Pending {
        QUrl url;
        QPointer<QObject> page;
        MessageSink sink;
    };
    std::list<Pending> pending_;
};

}  // namespace

void RegisterMessageScheme() {
    QWebEngineUrlScheme scheme(kScheme);
    // Path syntax: no host part for Chromium to fold to lower case.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

class QtWebView::Page final : public QWebEnginePage {
public:
    Page(QObject* parent, Log& log, MessageSink sink, std::function<void(bool)> navigating)
        : QWebEnginePage(parent), log_(log), sink_(std::move(sink)), navigating_(std::move(navigating)) {
        MessageSchemeHandler::On(*profile());
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const QString scheme = url.scheme().toLower();
        if (scheme == "http" || scheme == "https") {
            if (isMainFrame && navigating_) navigating_(type == NavigationTypeFormSubmitted);
            return true;
        }
        if (scheme != kScheme) {
            log_.error("web view: navigation to " + SchemeOnly(url) + " refused");
            return false;
        }
        if (!isMainFrame) {
            log_.error("web view: in-page message from a frame ignored");
            return false;
        }
        if (!sink_) return false;
        MessageSchemeHandler::On(*profile()).expect(url, this, sink_);
        return true;  // on to the scheme handler, which learns who started it
    }

public:
    // The web view is gone; the page may outlive it until the event loop deletes it.
    void detach() {
        sink_ = nullptr;
        navigating_ = nullptr;
    }

private:
    Log& log_;
    MessageSink sink_;
    std::function<void(bool formSent)> navigating_;  // a top-frame http(s) navigation starts
};

// Keeps the view on its frame when the window is resized.
class QtWebView::ResizeWatch final : public QObject {
public:
    explicit ResizeWatch(std::function<void()> onResize) : onResize_(std::move(onResize)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) onResize_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onResize_;
};

QtWebView::QtWebView(QWidget& parent, const Device& device, Log& log)
    : parent_(&parent), device_(device), log_(log) {
    // Connections are made in the context of resizeWatch_, so they end with this
    // object even while Qt still holds the view.
    resizeWatch_ = std::make_unique<ResizeWatch>([this] { place(); });
    view_ = new QWebEngineView(&parent);
    page_ = new Page(
        view_, log_, [this](const QUrl& url, const QUrl& initiator) { messageArrived(url, initiator); },
        [this](bool formSent) { formSent_ = formSent; });
    view_->setPage(page_);
    // Qt asks acceptNavigationRequest about an unknown scheme only under this
    // policy; that answer refuses (and logs) every scheme but http, https and
    // zenvor, so nothing reaches the operating system's handlers.
    view_->page()->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    view_->hide();
    QObject::connect(page_, &QWebEnginePage::loadingChanged, resizeWatch_.get(),
                     [this](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
                         // An HTTP error status comes as the error code; a page that
                         // loaded without one was a success.
                         int status = 0;
                         if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
                             status = info.errorCode();
                         else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                             status = 200;
                         // A page that failed with no HTTP status is the view's own error page.
                         notePage(status == 0 && info.status() == QWebEngineLoadingInfo::LoadFailedStatus);
                         loadingChanged(status);
                         // No answer at all (not an aborted load, nor a page of the
                         // server's own with an error status).
                         const auto domain = info.errorDomain();
                         if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                             log_.info("web view: load failed, error domain " + std::to_string(static_cast<int>(domain)) +
                                       ", code " + std::to_string(info.errorCode()));
                         if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                             (domain == QWebEngineLoadingInfo::ConnectionErrorDomain ||
                              domain == QWebEngineLoadingInfo::DnsErrorDomain) &&
                             events_.pageFailed)
                             events_.pageFailed(info.url().toString().toStdString());
                     });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), view_);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, resizeWatch_.get(), [this] { backKey(); });
    parent.installEventFilter(resizeWatch_.get());
    place();
}

QtWebView::~QtWebView() {
    events_ = {};
    if (page_) page_->detach();
    if (parent_) parent_->removeEventFilter(resizeWatch_.get());
    if (view_) {
        view_->hide();
        // Deleted once control is back in the event loop: the scene may go while
        // Qt is still inside one of the view's own signals.
        view_->deleteLater();
    }
    if (parent_ && parent_->isVisible()) parent_->setFocus();
}

void QtWebView::setEvents(Events events) { events_ = std::move(events); }

void QtWebView::setFrame(int x, int y, int width, int height) {
    frame_ = QRect(x, y, width, height);
    place();
}

void QtWebView::place() {
    if (!view_ || !parent_) return;
    const int sw = device_.screenWidth(), sh = device_.screenHeight();
    if (frame_.isEmpty() || sw <= 0 || sh <= 0) {
        view_->setGeometry(parent_->rect());
        return;
    }
    const double kx = double(parent_->width()) / sw, ky = double(parent_->height()) / sh;
    view_->setGeometry(QRectF(frame_.x() * kx, frame_.y() * ky, frame_.width() * kx,
                              frame_.height() * ky)
                           .toRect());
}

void QtWebView::load(const std::string& url) {
    const QUrl address(QString::fromStdString(url));
    log_.info("web view: loading " + Loggable(address));
    view_->load(address);
}

// The desktop shows and hides at once; there is no transition to play.
void QtWebView::show(double) {
    place();
    view_->show();
    view_->raise();
    view_->setFocus();
}

void QtWebView::hide(double) {
    view_->hide();
    if (parent_) parent_->setFocus();
}

bool QtWebView::visible() const { return view_ && view_->isVisible(); }

void QtWebView::notePage(bool failedWithoutAPage) {
    if (!view_) return;
    const int entry = view_->history()->currentItemIndex();
    if (formSent_ || failedWithoutAPage)
        passOver_.insert(entry);
    else
        passOver_.erase(entry);
    formSent_ = false;
}

int QtWebView::backTarget() const {
    if (!view_) return -1;
    for (int entry = view_->history()->currentItemIndex() - 1; entry >= 0; --entry)
        if (passOver_.count(entry) == 0) return entry;
    return -1;
}

bool QtWebView::canGoBack() const { return backTarget() >= 0; }

void QtWebView::goBack() {
    const int entry = backTarget();
    if (entry < 0) return;
    QWebEngineHistory* history = view_->history();
    history->goToItem(history->itemAt(entry));
}

void QtWebView::clearHistory() {
    if (!view_) return;
    view_->history()->clear();
    passOver_.clear();
}

// Escape inside the page: one page back, else ask whether to close.
void QtWebView::backKey() {
    if (canGoBack()) {
        goBack();
    } else if (events_.shouldClose && events_.shouldClose()) {
        hide(0);
    }
}

void QtWebView::loadingChanged(int status) {
    const QUrl url = view_->url();
    log_.info("web view: page finished with status " + std::to_string(status) + ": " + Loggable(url));
    if (events_.pageFinished) events_.pageFinished(status, url.toString().toStdString());
}

// The page that sent a message is the one whose document started the navigation;
// it must be on the top page's site, which the receiver then checks against its own.
void QtWebView::messageArrived(const QUrl& url, const QUrl& initiator) {
    const std::string top = view_->url().toString(QUrl::FullyEncoded).toStdString();
    auto message = ParseInPageMessage(url.toString(QUrl::FullyEncoded).toStdString(), top);
    if (!message) return;
    const std::string from = initiator.toString(QUrl::FullyEncoded).toStdString();
    if (!SameOrigin(from, top)) {
        log_.error("web view: in-page message \"" + message->path + "\" started by " +
                   (UrlOrigin(from).empty() ? std::string("no web page") : UrlOrigin(from)) +
                   ", not the top page's site; ignored");
        return;
    }
    if (events_.messageReceived) events_.messageReceived(*message);
}

WebViewFactory MakeWebViewFactory(std::function<QWidget*()> parent, const Device& device, Log& log) {
    return [parent = std::move(parent), &device, &log]() -> std::unique_ptr<WebView> {
        QWidget* widget = parent ? parent() : nullptr;
        if (widget == nullptr) return nullptr;
        return std::make_unique<QtWebView>(*widget, device, log);
    };
}

}  // namespace zenvor::desktop
