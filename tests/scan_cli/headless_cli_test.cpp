// zenvor-headless as a user runs it with a camera source that cannot open, and with
// bad usage: it stops at once with a message that says why, and the exit code --help names.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Holds exitCode -1 when the shell did not exit normally, and standard error alone in err.
struct HeadlessRun {
    int exitCode;
    std::string err;
};

// Runs one command line through the shell. The args are pasted in unquoted, so the shell splits
// them at spaces and expands its special characters.
HeadlessRun Headless(const std::string& args) {
    const fs::path tool = fs::path(ZENVOR_BIN_DIR) / "zenvor-headless";
    // Redirections apply left to right: standard error takes over the pipe first, then standard
    // output goes to /dev/null. In the other order both would be discarded.
    const std::string cmd = "HOME=/tmp " + tool.string() + " " + args + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string err;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe) != nullptr) err += buf.data();
    // The value is a wait status, so WIFEXITED has to hold before WEXITSTATUS means anything.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST(HeadlessCli, StopsWhenTheCameraDoesNotOpenAndSaysWhy) {
    if (!fs::exists(fs::path(ZENVOR_BIN_DIR) / "zenvor-headless")) GTEST_SKIP() << "not built";
    const HeadlessRun r = Headless("--camera /nonexistent/held.avi");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the camera source /nonexistent/held.avi does not open: nothing exists at "
                         "that path"),
              std::string::npos)
        << r.err;
}

TEST(HeadlessCli, BadUsageExitsWithTwo) {
    if (!fs::exists(fs::path(ZENVOR_BIN_DIR) / "zenvor-headless")) GTEST_SKIP() << "not built";
    // Positions in the message count from 1: the F of abcdeF is character 6.
    const struct {
        std::string args, message;
    } cases[] = {
        {"--key abcdeF", "character 6 is 'F'"},
        {"--max-frames 0", "--max-frames"},
        {"--bogus", "--bogus"},
    };
    for (const auto& c : cases) {
        const HeadlessRun r = Headless(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

}  // namespace
