// zenvor-scan --upload first sends what earlier runs left in the outbox.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fakes/fixed_clock.h"
#include "outbox/outbox.h"
#include "scan_screen/scan_fixture.h"
#include "server/harness.h"

namespace zenvor::cli {
namespace {

namespace fs = std::filesystem;
namespace servertest = server::servertest;

// Runs the built program as a separate process against a server in this one, then checks the
// server's store and the outbox file it leaves.
TEST(CliOutbox, ResultsLeftByEarlierRunsAreSentFirstAndOnce) {
    const fs::path program = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    if (!fs::exists(program)) GTEST_SKIP() << "zenvor-scan is not built";
    servertest::TestServer srv;
    srv.addFixture();
    const std::string token = srv.store.openSession(srv.ayse.id);
    // The process id keeps test processes running side by side out of each other's directory;
    // leftovers under the same name are removed first.
    const fs::path dir = fs::temp_directory_path() / ("zenvor-cli-outbox-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // An earlier run stored one of these before its reply was lost, and never
        // heard of the other; both wait.
        outbox::Outbox outbox(dir / "outbox.sqlite");
        FixedClock clock;
        // The fields are right, wrong, empty, net, score, answers and student number. With 20
        // questions, 3 right and 1 wrong give a net of 3 - 1/4 = 2.75 and a score of 2.75 * 5 =
        // 13.75.
        const outbox::ResultUpload earlier{3, 1, 16, 2.75, 13.75, "ABC", "111"};
        outbox.add("ZNV-20-0001", earlier, "earlier-1", clock.now());
        outbox.add("ZNV-20-0001", {4, 0, 16, 4, 20, "ABCD", "222"}, "earlier-2", clock.now());
        // Sends the first result with the same upload_id it has in the outbox. That id is how the
        // server recognises the repeat when the program sends it again.
        srv.post("/controller/soru_havuzu/api.php",
                 {{"action", "set_result"}, {"token", token}, {"code", "ZNV-20-0001"},
                  {"student_no", "111"}, {"question_false", "1"}, {"question_true", "3"},
                  {"question_empty", "16"}, {"question_net", "2.75"}, {"puan", "13.75"},
                  {"user_answer", "ABC"}, {"upload_id", "earlier-1"}});
    }
    ASSERT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), 1u);
    cv::Mat bgr;
    // SheetFrame gives RGBA, while imwrite takes the channels as BGR; without the conversion red
    // and blue would be swapped in the file.
    cv::cvtColor(scan::testing::SheetFrame("00000", servertest::key(20), "54321"), bgr,
                 cv::COLOR_RGBA2BGR);
    ASSERT_TRUE(cv::imwrite((dir / "sheet.png").string(), bgr));
    {
        // The temporary stream is closed at the end of the statement, so the token is on disk
        // before the program reads it.
        std::ofstream(dir / "token") << token << "\n";
    }
    // The settings path names a file that is not created, which keeps local settings out of the
    // run. The token is fed through standard input, and 2>&1 brings messages from both streams
    // into the checked text.
    const std::string command =
        "ZENVOR_SETTINGS=" + (dir / "none.json").string() + " " + program.string() +
        " --upload --qr ZNV-20-0001 --server http://127.0.0.1:" + std::to_string(srv.port) +
        " --outbox " + (dir / "outbox.sqlite").string() + " --token - " +
        (dir / "sheet.png").string() + " < " + (dir / "token").string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // pclose returns a wait status, not an exit code; a program ended by a signal is reported as
    // -1.
    const int status = ::pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
    // The repeated result counts as stored too: for the outbox it is done, although the server
    // adds no second row.
    EXPECT_NE(out.find("outbox: 2 results left by earlier runs, 2 stored, 0 refused, 0 still waiting"),
              std::string::npos)
        << out;
    const auto results = srv.store.resultsFor(srv.ayse.uid);  // newest first
    ASSERT_EQ(results.size(), 3u);  // the one the server had is not stored twice
    // Read from the end, the order is 111, 222, 54321, so the waiting results went out before the
    // new sheet.
    EXPECT_EQ(results[2].studentNo, "111");
    EXPECT_EQ(results[1].studentNo, "222");
    EXPECT_EQ(results[0].studentNo, "54321");
    // Delivered results must leave the outbox, or the next run would send them again.
    EXPECT_EQ(outbox::Outbox(dir / "outbox.sqlite").count(), 0);
    fs::remove_all(dir);
}

// A port nothing listens on: bound once, then let go.
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    // The port is kept in network byte order and has to be turned round before it is printed into
    // a URL.
    return ntohs(address.sin_port);
}

// With the server down, a key on the command line is enough to read and grade; the
// results wait in the outbox. Without one nothing can be graded, and nothing is kept.
TEST(CliOutbox, WithTheServerDownAndAKeyTheResultsWaitForTheNetwork) {
    const fs::path program = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    if (!fs::exists(program)) GTEST_SKIP() << "zenvor-scan is not built";
    const fs::path dir = fs::temp_directory_path() / ("zenvor-cli-offline-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    cv::Mat bgr;
    cv::cvtColor(scan::testing::SheetFrame("00000", servertest::key(20), "54321"), bgr, cv::COLOR_RGBA2BGR);
    ASSERT_TRUE(cv::imwrite((dir / "sheet.png").string(), bgr));
    // Runs the program with `extra` placed before the sheet's path and returns the exit code with
    // both output streams. Each call asks for a closed port of its own; the outbox file is shared
    // between calls.
    const auto run = [&](const std::string& extra) {
        const std::string command =
            "ZENVOR_SETTINGS=" + (dir / "none.json").string() + " ZENVOR_TOKEN=some-token " +
            program.string() + " --upload --qr ZNV-20-0001 --server http://127.0.0.1:" +
            std::to_string(ClosedPort()) + " --outbox " + (dir / "outbox.sqlite").string() + extra +
            " " + (dir / "sheet.png").string() + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        const int status = ::pclose(pipe);
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    };

    const auto [withoutKey, refused] = run("");
    // Without a key the answers would have to come from the server's lookup, so the run fails
    // before grading.
    EXPECT_EQ(withoutKey, 1) << refused;
    EXPECT_NE(refused.find("with --key (and --type) the sheets are read and graded anyway"), std::string::npos)
        << refused;
    EXPECT_EQ(outbox::Outbox(dir / "outbox.sqlite").count(), 0);

    const auto [withKey, kept] = run(" --type 4 --key " + servertest::key(20));
    // A result that waits is not a failure: the exit code is 0 although nothing reached the
    // server.
    EXPECT_EQ(withKey, 0) << kept;
    EXPECT_NE(kept.find("Doğru:20"), std::string::npos) << "graded with the key given: " << kept;
    EXPECT_NE(kept.find("upload waiting: kept in the outbox until the network is back, 1 waiting"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find("1 results wait in the outbox for the network"), std::string::npos) << kept;
    outbox::Outbox outbox(dir / "outbox.sqlite");
    // Must hold before pending()[0] is read below, since an empty list has no first element.
    ASSERT_EQ(outbox.count(), 1);
    EXPECT_EQ(outbox.pending()[0].result.ogrenci_no, "54321");
    EXPECT_EQ(outbox.pending()[0].code, "ZNV-20-0001");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zenvor::cli
