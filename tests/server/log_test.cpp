// The request log: one line a request whatever the client puts in its path.
#include <gtest/gtest.h>

#include <mutex>

#include "harness.h"
#include "log_line.h"

namespace zenvor::server::servertest {
namespace {

// Checks that nothing a client puts in its path can split or garble a log line. One test feeds
// strings straight to logSafe; the other runs a server on its own thread with this in-memory log
// and reads the lines back after shutdown. Lines may be added on another thread than the one
// reading them, so both sides take the mutex, and lines() returns a copy, not a reference into the
// guarded vector.
class RecordingLog final : public Log {
public:
    void info(std::string_view line) override { add(line); }
    void error(std::string_view line) override { add(line); }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void add(std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(ServerLog, ControlCharactersAndBytesThatAreNotTextAreEscaped) {
    struct Row {
        const char* name;
        std::string text;
        std::string logged;
    };
    // The C1 row splits its literal because a hex escape takes in every hex digit after it, so
    // "\x9b31" would be one character. The NUL row gives the length 4, as the string would
    // otherwise end at the zero.
    const Row rows[] = {
        {"plain path", "/vantrel/ranker.php", "/vantrel/ranker.php"},
        {"Turkish letters stay", "/sınav/öğrenci", "/sınav/öğrenci"},
        {"a line feed", "/a\nGET /forged 200", "/a\\x0aGET /forged 200"},
        {"a carriage return", "/a\rb", "/a\\x0db"},
        {"an escape sequence", "/\x1b[31mred", "/\\x1b[31mred"},
        {"DEL", "/a\x7f", "/a\\x7f"},
        {"a C1 control in UTF-8", "/a\xc2\x9b" "31m", "/a\\xc2\\x9b31m"},
        {"a byte that is not UTF-8", "/a\xff", "/a\\xff"},
        {"a cut sequence", "/a\xc3", "/a\\xc3"},
        {"a backslash, so escapes stay unambiguous", "/a\\x0a", "/a\\\\x0a"},
        {"NUL", std::string("/a\0b", 4), "/a\\x00b"},
    };
    for (const Row& row : rows) EXPECT_EQ(logSafe(row.text), row.logged) << row.name;
}

TEST(ServerLog, EachRequestIsOneLineWithoutItsQuery) {
    FixedClock clock{fixtureTime()};
    Store store({testDatabase(), PasswordCost::minimum()}, clock);
    RecordingLog log;
    ZenvorServer server(store, log);
    // Port 0 lets the system pick a free port, which bind returns for the client.
    const int port = server.bind("127.0.0.1", 0);
    std::thread serving([&] { server.serve(); });
    httplib::Client c("127.0.0.1", port);
    c.set_url_encode(false);
    ASSERT_TRUE(c.Get("/healthz"));
    ASSERT_TRUE(c.Get("/a%0aGET%20/forged%20200%1b[2J?token=gizli"));
    server.stop();
    serving.join();
    // Copied after the join, so the serving thread can add nothing more.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET /healthz 200");
    // The path is decoded before it is escaped: %0a became a line feed and is logged as \x0a,
    // while %20 is a plain blank.
    EXPECT_EQ(lines[1], "GET /a\\x0aGET /forged 200\\x1b[2J 404");
    for (const auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find("gizli"), std::string::npos);
    }
}

}  // namespace
}  // namespace zenvor::server::servertest
