#include "platform/desktop/qt_web_view.h"

#include <QEvent>
#include <QShortcut>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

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

}  // namespace

class QtWebView::Page final : public QWebEnginePage {
public:
    Page(QObject* parent, std::function<void(const QUrl&, bool)> caught)
        : QWebEnginePage(parent), caught_(std::move(caught)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (url.scheme().compare("zenvor", Qt::CaseInsensitive) != 0) return true;
        if (caught_) caught_(url, isMainFrame);
        return false;  // a message, never a page to go to
    }

public:
    // The web view is gone; the page may outlive it until the event loop deletes it.
    void detach() { caught_ = nullptr; }

private:
    std::function<void(const QUrl&, bool)> caught_;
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
    page_ = new Page(view_, [this](const QUrl& url, bool mainFrame) {
        navigationCaught(url, mainFrame);
    });
    view_->setPage(page_);
    // The pages send their messages from scripts too, not only from clicks.
    view_->page()->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    view_->hide();
    QObject::connect(view_, &QWebEngineView::loadFinished, resizeWatch_.get(), [this](bool ok) {
        const QUrl url = view_->url();
        log_.info("web view: page finished" + std::string(ok ? "" : " with an error") + ": " +
                  Loggable(url));
        if (events_.pageFinished) events_.pageFinished(0, url.toString().toStdString());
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

bool QtWebView::canGoBack() const { return view_ && view_->history()->canGoBack(); }

void QtWebView::goBack() {
    if (view_) view_->back();
}

// Escape inside the page: one page back, else ask whether to close.
void QtWebView::backKey() {
    if (canGoBack()) {
        goBack();
    } else if (events_.shouldClose && events_.shouldClose()) {
        hide(0);
    }
}

void QtWebView::navigationCaught(const QUrl& url, bool isMainFrame) {
    auto message = ParseInPageMessage(url.toString(QUrl::FullyEncoded).toStdString(),
                                      view_->url().toString(QUrl::FullyEncoded).toStdString());
    if (!message) return;
    if (!isMainFrame) {
        log_.error("web view: in-page message \"" + message->path + "\" from a frame ignored");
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
