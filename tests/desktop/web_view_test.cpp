// The Qt web view, offscreen: a local page's link to zenvor://qr_cam arrives as a
// message with the page's address. Skipped where WebEngine cannot start.
#include <gtest/gtest.h>

#include <QTest>
#include <QWebEngineView>
#include <QWidget>
#include <QtGlobal>

#include <fstream>
#include <optional>

#include "platform/desktop/desktop_device.h"
#include "platform/desktop/qt_web_view.h"
#include "platform/fakes/memory_log.h"
#include "qt_app.h"
#include "scratch.h"

namespace zenvor::desktop::testing {
namespace {

TEST(QtWebView, LinkToAMessageArrivesWithThePageAddress) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    App();
    MemoryLog log;
    DesktopDevice device(log);
    QWidget parent;
    parent.resize(450, 800);
    parent.show();

    WebViewFactory factory = MakeWebViewFactory([&] { return &parent; }, device, log);
    std::unique_ptr<WebView> web = factory();
    ASSERT_NE(web, nullptr);
    int finished = 0;
    std::optional<WebMessage> got;
    WebView::Events events;
    events.pageFinished = [&](int, const std::string&) { ++finished; };
    events.messageReceived = [&](const WebMessage& m) { got = m; };
    web->setEvents(events);
    web->setFrame(0, 0, device.screenWidth(), device.screenHeight());

    const std::filesystem::path page = Scratch() / "message_page.html";
    {
        std::ofstream out(page);
        out << "<html><body><a id='go' href='zenvor://qr_cam?test_no=%2F10%201'>QR</a>"
               "<script>window.addEventListener('load',function(){"
               "setTimeout(function(){document.getElementById('go').click();},50);});</script>"
               "</body></html>";
    }
    web->load("file://" + page.string());
    web->show(0.4);
    EXPECT_TRUE(web->visible());
    auto* view = static_cast<QtWebView&>(*web).view();
    EXPECT_EQ(view->geometry(), parent.rect());

    if (!QTest::qWaitFor([&] { return finished > 0; }, 30000))
        GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 10000));
    EXPECT_EQ(got->path, "qr_cam");
    EXPECT_EQ(got->arg("test_no"), "/10 1");
    EXPECT_EQ(got->pageUrl.rfind("file://", 0), 0u) << got->pageUrl;
    EXPECT_FALSE(web->canGoBack());  // the message was not followed

    web->hide(0.4);
    EXPECT_FALSE(web->visible());
    web.reset();
    QTest::qWait(50);  // the view is deleted from the event loop
}

}  // namespace
}  // namespace zenvor::desktop::testing
