// The Qt web view, offscreen, against two loopback sites: the main server's and a
// stranger's. Messages arrive only from the top page's own site, other schemes
// never leave, and each finished page reports its HTTP status. Skipped where
// WebEngine cannot start.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QTest>
#include <QWebEngineView>
#include <QWidget>
#include <QtGlobal>

#include <optional>
#include <thread>

#include "platform/desktop/desktop_device.h"
#include "platform/desktop/qt_web_view.h"
#include "platform/fakes/memory_log.h"
#include "qt_app.h"

namespace zenvor::desktop::testing {
namespace {

// An httplib server on a free loopback port answering fixed pages by path.
class Site {
public:
    explicit Site(std::map<std::string, std::pair<int, std::string>> pages) {
        for (const auto& [path, page] : pages) {
            server_.Get(path, [page = page](const httplib::Request&, httplib::Response& res) {
                res.status = page.first;
                res.set_content(page.second, "text/html");
            });
        }
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Site() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The same site under another host name: another origin for the browser.
    std::string otherOrigin(const std::string& path) const {
        return "http://localhost:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class QtWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        App();
        parent = std::make_unique<QWidget>();
        parent->resize(450, 800);
        parent->show();
        web = MakeWebViewFactory([this] { return parent.get(); }, device, log)();
        ASSERT_NE(web, nullptr);
        WebView::Events events;
        events.pageFinished = [this](int status, const std::string&) { statuses.push_back(status); };
        events.messageReceived = [this](const WebMessage& m) { messages.push_back(m); };
        web->setEvents(events);
        web->show(0.4);
    }
    void TearDown() override {
        web.reset();
        QTest::qWait(50);  // the view is deleted from the event loop
    }
    // Loads the page and waits for it; false when WebEngine loads nothing here.
    bool load(const std::string& url) {
        const std::size_t before = statuses.size();
        web->load(url);
        return QTest::qWaitFor([&] { return statuses.size() > before; }, 30000);
    }
    bool messageArrives() {
        return QTest::qWaitFor([&] { return !messages.empty(); }, 10000);
    }

    MemoryLog log;
    DesktopDevice device{log};
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<WebView> web;
    std::vector<int> statuses;
    std::vector<WebMessage> messages;
};

constexpr const char* kClickOnLoad =
    "<script>window.addEventListener('load',function(){"
    "setTimeout(function(){document.getElementById('go').click();},50);});</script>";

TEST_F(QtWebViewTest, AMessageFromTheTopPageArrivesWithItsAddress) {
    Site main({{"/page", {200, std::string("<a id='go' href='zenvor://qr_cam?test_no=%2F10%201'>QR</a>") + kClickOnLoad}}});
    if (!load(main.url("/page"))) GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
    ASSERT_TRUE(messageArrives());
    EXPECT_EQ(messages[0].path, "qr_cam");
    EXPECT_EQ(messages[0].arg("test_no"), "/10 1");
    EXPECT_EQ(messages[0].pageUrl, main.url("/page"));
    EXPECT_FALSE(web->canGoBack());  // the message was not followed
}

// A stranger's frame inside the main server's page tries both roads: its own
// frame, and the top frame. Then the main page sends its own message, which must
// be the only one to arrive.
// Qt folds the part after "//" to lower case, as it does host names; without the
// slashes the path keeps its case, so a mixed-case path is not taken for another.
TEST_F(QtWebViewTest, APathWithoutSlashesKeepsItsCase) {
    Site main({{"/page", {200, std::string("<a id='go' href='zenvor:Login?Test_No=1'>QR</a>") + kClickOnLoad}}});
    if (!load(main.url("/page"))) GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
    ASSERT_TRUE(messageArrives());
    EXPECT_EQ(messages[0].path, "Login");
    EXPECT_EQ(messages[0].arg("Test_No"), "1");
}

TEST_F(QtWebViewTest, AFrameOfAnotherSiteCannotSendMessages) {
    Site main({{"/frame",
                {200, "<script>"
                      "try{top.location='zenvor://login?location=%2F%2Fevil&token=evil&remember=0';}catch(e){}"
                      "location='zenvor://login?location=%2F&token=evil2&remember=0';"
                      "setTimeout(function(){parent.postMessage('tried','*');},300);</script>"}}});
    const std::string framed = main.otherOrigin("/frame");
    Site top({{"/page", {200, "<iframe src='" + framed + "'></iframe><a id='go' href='zenvor://qr_cam'>QR</a>"
                              "<script>window.addEventListener('message',function(){"
                              "document.getElementById('go').click();});</script>"}}});
    if (!load(top.url("/page"))) GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
    ASSERT_TRUE(messageArrives());
    QTest::qWait(200);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].path, "qr_cam");
}

// With a real click, a stranger's frame may navigate the top frame: the
// navigation reaches the scheme handler, which sees who started it.
TEST_F(QtWebViewTest, AClickInAFrameOfAnotherSiteCannotSendMessagesThroughTheTopFrame) {
    Site main({{"/frame",
                {200, "<body style='margin:0'><a target='_top' style='display:block;width:300px;height:200px'"
                      " href='zenvor://login?location=%2F%2Fevil&token=evil&remember=0'>x</a></body>"}}});
    const std::string framed = main.otherOrigin("/frame");
    Site top({{"/page", {200, "<body style='margin:0'><iframe style='border:0;width:300px;height:200px' src='" +
                              framed + "'></iframe></body>"}}});
    if (!load(top.url("/page"))) GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
    QTest::qWait(1000);  // the frame's own page
    QWidget* input = static_cast<QtWebView&>(*web).view()->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("not the top page's site; ignored"); }, 10000));
    EXPECT_TRUE(messages.empty());
}

TEST_F(QtWebViewTest, OtherSchemesAreRefusedAndLoggedWithoutTheirArguments) {
    Site main({{"/page", {200, std::string("<a id='go' href='mailto:someone@example.org?body=secret-token'>m</a>") +
                                   kClickOnLoad}}});
    if (!load(main.url("/page"))) GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("\"mailto:\" address refused"); }, 10000));
    EXPECT_FALSE(log.contains("secret-token"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(QtWebViewTest, AFinishedPageReportsItsHttpStatus) {
    Site main({{"/ok", {200, "fine"}}, {"/missing", {404, "<h1>yok</h1>"}}, {"/broken", {500, "<h1>hata</h1>"}}});
    struct Row { const char* path; int status; };
    for (const Row& row : {Row{"/ok", 200}, Row{"/missing", 404}, Row{"/broken", 500}}) {
        if (!load(main.url(row.path))) GTEST_SKIP() << "Qt WebEngine did not load a page offscreen here";
        EXPECT_EQ(statuses.back(), row.status) << row.path;
    }
}

}  // namespace
}  // namespace zenvor::desktop::testing
