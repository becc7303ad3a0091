// Every tool's command line as a user gets it wrong: each bad number, nan and
// infinity is refused with exit code 2 and the limit in the message, an unknown
// option is a usage error everywhere, and --version answers.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    // Stays -1 unless the run ended in a normal exit; exit codes are 0 to 255, so no expected code
    // can match it by accident.
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Without a display, as on a server or in CI: no tool may need one to say what is wrong.
ToolRun RunTool(const std::string& tool, const std::string& args) {
    // The shell splits args at spaces, so one string holds several arguments (--c1 nan x.png gives
    // three) and an empty one adds none; a value with spaces of its own would need quotes. With
    // 2>&1 a message is found whichever stream it went to.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                (fs::path(ZENVOR_BIN_DIR) / tool).string() + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
    // The output has been read to its end before this: pclose closes the pipe and waits, and a
    // tool still writing could be stopped by SIGPIPE and lose its own exit code.
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code; WEXITSTATUS has a meaning only once WIFEXITED
    // has confirmed a normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// For a tool left out of the build, env itself would exit with 127, so each test asks this before
// running one.
bool Built(const std::string& tool) { return fs::exists(fs::path(ZENVOR_BIN_DIR) / tool); }

TEST(Usage, BadNumbersAreRefusedWithTheLimit) {
    // Each message is a fragment looked for anywhere in the output. nan and inf are refused as no
    // number at all, while a finite value such as -1e308 parses and is then out of range; a blur
    // of 4 lies within 1 to 31 and is refused for being even.
    const struct {
        std::string tool, args, message;
    } cases[] = {
        {"zenvor-scan", "--c1 nan x.png", "nan is not a number from 0 to 2040"},
        {"zenvor-scan", "--c2 -1e308 x.png", "-1e308 is out of range: give a number from 0 to 2040"},
        {"zenvor-scan", "--camera-seconds nan camera:0", "nan is not a number from 0.1 to 86400"},
        {"zenvor-scan", "--camera-seconds inf camera:0", "inf is not a number from 0.1 to 86400"},
        {"zenvor-scan", "--blur 1e9 x.png", "1e9 is out of range: give a whole number from 1 to 31"},
        {"zenvor-scan", "--blur 4 x.png", "odd whole number from 1 to 31"},
        {"zenvor-scan", "--type 2.5 x.png", "2.5 is not a whole number from 0 to 100"},
        {"zenvor-scan", "--max-frames -1 x.avi", "give a whole number from 0 to 1000000000"},
        {"zenvor-scan", "-j 0 x.png", "give a whole number from 1 to 1024"},
        {"zenvor-form", "blank --dpi nan --out f.png", "nan is not a number from 30 to 1200"},
        {"zenvor-form", "photo --darkness nan --out d", "nan is not a number from 0 to 1"},
        {"zenvor-form", "photo --mark-size nan --out d", "nan is not a number: give one from 24 to 56"},
        {"zenvor-form", "photo --orientation-y nan --out d", "nan is not a number"},
        {"zenvor-form", "photo --centre-size -5 --out d", "centre square -5: at least 2"},
        {"zenvor-form", "photo --frames 0 --out d", "give a whole number from 1 to 10000"},
        {"zenvor-form", "video --fps inf --out v.avi", "inf is not a number from 1 to 120"},
        {"zenvor-form", "video --seconds -1 --out v.avi", "give a number from 0.1 to 600"},
        {"zenvor-form", "stack --seed -1 --out s.pdf", "give a whole number from 0 to"},
        {"zenvor-form", "class --key AB --students nan --out d", "nan is not a whole number from 1 to 1000"},
        {"zenvor-server", "--port 80000", "80000 is out of range: give a whole number from 0 to 65535"},
        {"zenvor-server", "--app /", "no built web application in / (index.html and zenvor.wasm)"},
        {"zenvor-headless", "--max-frames inf", "inf is not a whole number from 1 to 1000000000"},
        {"zenvor-headless", "--type nan", "nan is not a whole number from 0 to 100"},
        {"zenvor", "--seconds nan", "nan is not a number from 0.01 to 86400"},
        {"zenvor", "--type -1", "give a whole number from 0 to 100"},
    };
    for (const auto& c : cases) {
        if (!Built(c.tool)) continue;
        const ToolRun r = RunTool(c.tool, c.args);
        // EXPECT, not ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(r.exitCode, 2) << c.tool << " " << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.tool << " " << c.args << "\n" << r.output;
    }
}

TEST(Usage, WrongCommandLinesExitWithTwoInEveryTool) {
    // The message is not always the unknown option: zenvor-dbgen complains of the --geo it lacks,
    // and the rows with empty args check that a missing input or subcommand is a usage error too.
    const struct {
        std::string tool, args, message;
    } cases[] = {
        {"zenvor-scan", "--bogus x.png", "--bogus"},
        {"zenvor-scan", "", "INPUT is required"},
        {"zenvor-form", "blank --bogus --out f.png", "--bogus"},
        {"zenvor-form", "", "subcommand"},
        {"zenvor-server", "--bogus", "--bogus"},
        {"zenvor-dbgen", "--bogus", "--geo is required"},
        {"zenvor-headless", "--bogus", "--bogus"},
        // The desktop application shows its usage, with no display to open a window on.
        {"zenvor", "--bogus", "--camera"},
        {"zenvor", "--flow /nonexistent", "/nonexistent"},
    };
    for (const auto& c : cases) {
        if (!Built(c.tool)) continue;
        const ToolRun r = RunTool(c.tool, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.tool << " " << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.tool << " " << c.args << "\n" << r.output;
    }
}

TEST(Usage, EveryToolSaysItsVersion) {
    for (const std::string tool :
         {"zenvor", "zenvor-scan", "zenvor-form", "zenvor-server", "zenvor-headless", "zenvor-dbgen"}) {
        if (!Built(tool)) continue;
        const ToolRun r = RunTool(tool, "--version");
        EXPECT_EQ(r.exitCode, 0) << tool << "\n" << r.output;
        // Compared whole, and standard error is in the same string, so a stray warning fails the
        // test as well.
        EXPECT_EQ(r.output, tool + " " + ZENVOR_VERSION + "\n");
    }
}

TEST(Usage, TheDesktopApplicationWithoutADisplaySaysWhatToDo) {
    // This test has no other tool to try, so a missing one is reported as a skip, not passed over
    // silently.
    if (!Built("zenvor")) GTEST_SKIP() << "no desktop application in this build";
    const ToolRun r = RunTool("zenvor", "");
    // Exit code 1, not the 2 of a usage error: the command line is in order, the display is what
    // is lacking.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no display to open the window on"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

}  // namespace
