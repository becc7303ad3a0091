// The outbox against the reference server when things go wrong: the server stopped,
// restarted, dying in the middle of a request (before and after it stored the
// result), and answering 500. In every row the result is kept until the server has
// it, and the server ends up with it exactly once.
#include <filesystem>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fakes/fixed_clock.h"
#include "platform/net/curl_http_client.h"
#include "outbox/outbox.h"
#include "outbox/outbox_sender.h"
#include "server/harness.h"
#include "upload/fault_server.h"

namespace fs = std::filesystem;

namespace zenvor::outbox {
namespace {

using server::servertest::TestServer;

constexpr const char* kApi = "/controller/soru_havuzu/api.php";

// Forwards an upload to the real server, then drops the connection before the reply:
// the server has stored the result and the client never hears so.
class LosesTheReply {
public:
    explicit LosesTheReply(int realPort) {
        front_.Post(R"(/.*)", [realPort](const httplib::Request& req, httplib::Response& res) {
            httplib::MultipartFormDataItems items;
            for (const auto& [name, file] : req.files) items.push_back({name, file.content, "", ""});
            httplib::Client("127.0.0.1", realPort).Post(req.path.c_str(), items);
            res.set_content_provider(100, "application/json",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
        });
        port = front_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { front_.listen_after_bind(); });
        while (!front_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LosesTheReply() {
        front_.stop();
        thread_.join();
    }
    int port = 0;

private:
    httplib::Server front_;
    std::thread thread_;
};

// A port where nothing listens.
int DeadPort() {
    httplib::Server s;
    return s.bind_to_any_port("127.0.0.1");
}

class FaultTable : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zenvor-fault-table-" + std::to_string(::getpid()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        startServer();
        server->addFixture();
        token = server->store.openSession(server->ayse.id);
        stopServer();
    }
    void TearDown() override {
        sender.reset();
        outbox.reset();
        server.reset();
        fs::remove_all(dir);
    }

    void startServer() { server = std::make_unique<TestServer>((dir / "server.sqlite").string()); }
    void stopServer() { server.reset(); }
    std::string at(int port) { return "http://127.0.0.1:" + std::to_string(port) + kApi; }

    // The application as it runs: an outbox file and its sender over the real client.
    void startApp() {
        outbox = std::make_unique<Outbox>(dir / "data" / "outbox.sqlite");
        sender = std::make_unique<OutboxSender>(*outbox, http, clock, [this] {
            return UploadTarget{url, token, {}};
        });
    }
    void killApp() {
        sender.reset();
        outbox.reset();
    }
    void queue(int dogru) {
        ScriptedRandom random{dogru, dogru};
        outbox->add("ZNV-20-0001", {dogru, 1, 20 - dogru - 1, dogru - 0.25, 5.0 * dogru, "A *C", "12345"},
                    NewUploadId(random), clock.now());
    }
    // Frames until the sender has nothing more to do now.
    void runFrames() {
        sender->wake();
        for (int i = 0; i < 5000; ++i) {
            http.poll();
            sender->poll(true);
            if (sender->idle()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "the sender did not settle";
    }
    int storedOnServer() {
        // Opened afresh: what the server's file holds, whichever server wrote it.
        FixedClock c;
        server::Store store({(dir / "server.sqlite").string(), server::PasswordCost::minimum()}, c);
        return static_cast<int>(store.resultsFor("2001").size());
    }

    fs::path dir;
    FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1735000000))};
    CurlHttpClient http{[] {
        HttpOptions o;
        o.connectTimeoutMs = 1000;
        o.totalTimeoutMs = 2000;
        return o;
    }()};
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<OutboxSender> sender;
    std::string token;
    std::string url;
};

TEST_F(FaultTable, ServerStoppedThenStarted) {
    startApp();
    url = at(DeadPort());
    queue(11);
    runFrames();
    EXPECT_EQ(outbox->count(), 1);
    EXPECT_EQ(outbox->pending()[0].attempts, 1);
    startServer();
    url = at(server->port);
    runFrames();
    EXPECT_EQ(outbox->count(), 0);
    EXPECT_EQ(storedOnServer(), 1);
}

TEST_F(FaultTable, ServerRestartedAndTheAppRestartedSendOldestFirst) {
    startApp();
    url = at(DeadPort());
    queue(11);
    queue(12);
    runFrames();
    killApp();  // the application closes with both unsent
    startServer();
    url = at(server->port);
    startApp();
    EXPECT_EQ(sender->waiting(), 2);
    runFrames();
    EXPECT_EQ(outbox->count(), 0);
    const auto results = server->store.resultsFor("2001");  // newest first
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].dogru, 11);
    EXPECT_EQ(results[0].dogru, 12);
}

TEST_F(FaultTable, ServerDiesMidRequestBeforeStoring) {
    startApp();
    {
        testing::FaultServer hangs(testing::Fault::NeverAnswers);
        url = hangs.url() + kApi;
        queue(11);
        runFrames();  // ends with the client's time-out
    }
    EXPECT_EQ(outbox->count(), 1);
    EXPECT_EQ(storedOnServer(), 0);
    startServer();
    url = at(server->port);
    runFrames();
    EXPECT_EQ(outbox->count(), 0);
    EXPECT_EQ(storedOnServer(), 1);
}

TEST_F(FaultTable, ReplyLostAfterTheServerStoredItGivesNoDuplicate) {
    startServer();
    startApp();
    {
        LosesTheReply front(server->port);
        url = at(front.port);
        queue(11);
        runFrames();
    }
    EXPECT_EQ(outbox->count(), 1);      // the client cannot know it arrived
    EXPECT_EQ(storedOnServer(), 1);     // but it did
    killApp();                          // and the application is killed on top
    startApp();
    url = at(server->port);
    runFrames();
    EXPECT_EQ(outbox->count(), 0);
    EXPECT_EQ(storedOnServer(), 1);     // the resend under the same upload id stored nothing new
}

TEST_F(FaultTable, ServerAnswering500) {
    startApp();
    {
        testing::FaultServer fails(testing::Fault::Http500);
        url = fails.url() + kApi;
        queue(11);
        runFrames();
    }
    EXPECT_EQ(outbox->count(), 1);
    EXPECT_NE(outbox->pending()[0].lastError.find("500"), std::string::npos)
        << outbox->pending()[0].lastError;
    startServer();
    url = at(server->port);
    runFrames();
    EXPECT_EQ(outbox->count(), 0);
    EXPECT_EQ(storedOnServer(), 1);
}

}  // namespace
}  // namespace zenvor::outbox
