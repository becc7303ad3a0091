// zenvor-form from the command line, when it has been built beside the tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "helpers.h"

namespace zenvor::form::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built tool as a child process through the shell, with a folder of its own for each
// test. The tests see just what a user would: exit codes, messages and the files written.
class FormCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs. dir_ is
        // then still empty, which is why TearDown checks it before removing anything.
        if (!fs::exists(tool_)) GTEST_SKIP() << tool_ << " is not built";
        dir_ = TempFolder("cli");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // The shell splits and expands the arguments, so callers must quote spaces and stars
    // themselves. system() returns a wait status, from which WEXITSTATUS takes the tool's exit
    // code.
    int Run(const std::string& arguments) {
        const std::string command = tool_.string() + " " + arguments + " >/dev/null 2>&1";
        return WEXITSTATUS(std::system(command.c_str()));
    }
    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-form";
    fs::path dir_;
};

TEST_F(FormCli, BlankWritesPdfAndPng) {
    EXPECT_EQ(Run("blank --layout 30 --paper A5 --format pdf --out " + (dir_ / "f.pdf").string()), 0);
    EXPECT_GT(fs::file_size(dir_ / "f.pdf"), 1000u);
    EXPECT_EQ(Run("blank --layout 40 --format png --dpi 72 --out " + (dir_ / "f.png").string()), 0);
    // No paper is named, so this also pins A4 as the default: 210 / 25.4 * 72 = 595.3, cut to 595.
    EXPECT_EQ(cv::imread((dir_ / "f.png").string()).cols, 595);  // 210 mm at 72 dpi
}

TEST_F(FormCli, PhotoWritesFramesWhoseTruthTheReaderConfirms) {
    // The quotes keep the space and the star away from the shell, which would otherwise split the
    // answers or expand the star to file names.
    ASSERT_EQ(Run("photo --layout 40 --answers 'AB *E' --number '12 45' --level clean --frames 2 "
                  "--seed 3 --size 640x480 --out " + dir_.string()),
              0);
    for (const char* stem : {"frame_0001", "frame_0002"}) {
        std::ifstream in(dir_ / (std::string(stem) + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        const auto truth = TruthFromJson(text.str());
        ASSERT_TRUE(truth) << stem;
        // The truth covers the whole form: 5 given characters and 35 spaces make 40. The number
        // keeps its inner space.
        EXPECT_EQ(truth->answers, "AB *E" + std::string(35, ' '));
        EXPECT_EQ(truth->number, "12 45");
        cv::Mat rgba;
        // imread delivers BGR, while the reader is given RGBA as the form renderer makes it.
        cv::cvtColor(cv::imread((dir_ / (std::string(stem) + ".png")).string()), rgba,
                     cv::COLOR_BGR2RGBA);
        EXPECT_TRUE(ReadsAs(scan::ReadSheet(rgba, ReadAll(scan::kLayouts[2])), *truth)) << stem;
    }
}

TEST_F(FormCli, TheFormatFollowsTheFileName) {
    EXPECT_EQ(Run("blank --out " + (dir_ / "f.png").string()), 0);
    // imread goes by the content, not the name, and returns an empty picture for data it cannot
    // decode, so a PDF written under this name would fail here.
    EXPECT_FALSE(cv::imread((dir_ / "f.png").string()).empty()) << "a PNG under a .png name";
    EXPECT_EQ(Run("blank --out " + (dir_ / "g.pdf").string()), 0);
    std::ifstream pdf(dir_ / "g.pdf");
    std::string magic(4, ' ');
    pdf.read(magic.data(), 4);
    EXPECT_EQ(magic, "%PDF");
}

// Bad usage exits with 2 and names the value and the limit.
TEST_F(FormCli, RefusalsNameTheValueAndTheLimit) {
    // For blank, --out names a file; for photo it names a folder.
    const std::string out = " --out " + (dir_ / "f.png").string();
    const std::string photo = " --out " + dir_.string();
    // The shell runs the printf calls inside the arguments. '1\0332' is a 1, the octal escape 033
    // and a 2, so the tool gets three characters with the control character second. Likewise
    // '\3772' is the byte 0xff followed by a 2. Positions in the messages count from 1.
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"blank --out " + (dir_ / "f.jpg").string(), "name a .pdf or .png file"},
        {"blank --format pdf" + out, "--format pdf does not match --out"},
        {"blank --layout 25" + out, "25 not in {20,30,40}"},
        {"photo --size 8000x8000" + photo, "--size 8000x8000: from 160x120 up to 4096"},
        {"photo --size 12" + photo, "--size 12: give it as WIDTHxHEIGHT"},
        {"photo --answers XBC" + photo, "character 1 is 'X'"},
        {"photo --answers " + std::string(21, 'A') + photo, "21 characters, the 20-question form holds 20"},
        {"photo --number 12a" + photo, "character 3 is 'a'"},
        // Characters count as people see them, and none reaches the terminal raw.
        {"photo --answers 'AÄB'" + photo, "character 2 is 'Ä'"},
        {"photo --answers \"$(printf 'A\\nB')\"" + photo, "character 2 is '\\n'"},
        {"photo --number \"$(printf '1\\0332')\"" + photo, "character 2 is '\\x1b'"},
        {"photo --number \"$(printf '1\\3772')\"" + photo, "character 2 is byte 0xff"},
        {"video --out " + (dir_ / "v.mp4").string(), "--out " + (dir_ / "v.mp4").string() + ": name an .avi"},
        {"blank --mark-size 70" + out, "mark size 70: from 24 to 56"},
        {"blank --centre-size 1" + out, "centre square 1: at least 2"},
        {"blank --centre-size 30" + out, "at most 28 for a mark of 40"},
        {"blank --orientation-y -300" + out, "orientation mark at y -300 leaves"},
        {"blank --orientation-y 90" + out, "orientation mark at y 90: from"},
    };
    for (const auto& c : cases) {
        // The order of the redirections matters: stderr first joins the pipe, then stdout alone is
        // sent away. The other way round both would go to /dev/null and err would stay empty.
        const std::string command = tool_.string() + " " + c.args + " 2>&1 >/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string err;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, pipe) != nullptr) err += buf;
        // pclose waits for the child and returns its wait status, so the pipe has to be read to
        // its end first.
        EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
    }
}

// A file that cannot be written: exit 1, the system's reason naming the file, and
// nothing half-written left behind; a file already there keeps what it held. The
// full disk is a tiny tmpfs in a mount namespace of the test's own.
TEST_F(FormCli, AFileThatCannotBeWrittenIsNamedWithItsReasonAndLeavesNothing) {
    // Making a mount namespace needs rights that many machines withhold, so a harmless command
    // tries it first.
    if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
    // This folder is just the mount point. Each case mounts its own tmpfs over it, which vanishes
    // with the namespace, so no case sees the files of another.
    const fs::path full = dir_ / "full";
    fs::create_directories(full);
    { std::ofstream(dir_ / "plain-file") << "x"; }
    const std::string tool = tool_.string();
    // "plain-file" is a regular file used as a folder, which gives "Not a directory". The case for
    // kept.pdf writes over the file that is already there.
    const struct {
        std::string args;
        std::string reason;
    } cases[] = {
        {"blank --out " + (dir_ / "missing" / "f.pdf").string(), "No such file or directory"},
        {"blank --out " + (dir_ / "plain-file" / "f.pdf").string(), "Not a directory"},
        {"blank --dpi 300 --out " + (full / "f.png").string(), "No space left on device"},
        {"blank --out " + (full / "kept.pdf").string(), "No space left on device"},
        {"stack --pages 40 --out " + (full / "s.pdf").string(), "No space left on device"},
        {"photo --frames 3 --out " + (full / "frames").string(), "No space left on device"},
        {"video --seconds 1 --out " + (full / "v.avi").string(), "is the disk full?"},
        {"video --seconds 1 --out " + (full / "v.y4m").string(), "v.y4m"},
    };
    // The script stands between single quotes for sh -c, so no argument in the table may contain
    // one. Its output comes in a fixed order: the tool's messages, the exit line, the files left
    // on the disk, the text of kept.pdf.
    for (const auto& c : cases) {
        // A 16 KB disk holds none of these files.
        const std::string command = "unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs " + full.string() +
                                    " && printf \"the old form\" > " + (full / "kept.pdf").string() + " && " +
                                    tool + " " + c.args + " 2>&1 >/dev/null; echo \"exit $?\"; find " +
                                    full.string() + " -type f; cat " + (full / "kept.pdf").string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
        ::pclose(pipe);
        // The exit line divides the output: the message is looked for before it, the state of the
        // disk after it. Another exit code leaves no match, and the test stops.
        const std::size_t exit = out.find("exit 1\n");
        ASSERT_NE(exit, std::string::npos) << c.args << "\n" << out;
        EXPECT_NE(out.substr(0, exit).find(c.reason), std::string::npos) << c.args << "\n" << out;
        // Afterwards the disk holds the old file alone, as it was.
        EXPECT_EQ(out.substr(exit + 7), (full / "kept.pdf").string() + "\nthe old form") << c.args;
    }
}

TEST_F(FormCli, AStackIsAPdfWithTheTruthOfEveryPage) {
    ASSERT_EQ(Run("stack --pages 4 --out " + (dir_ / "s.pdf").string()), 0);
    // The truth lies beside the PDF under the same stem.
    std::ifstream in(dir_ / "s.json");
    const auto truth = nlohmann::json::parse(in);
    ASSERT_EQ(truth.size(), 4u);
    // Codes are strings, which keeps their leading zeros. Pages count from 1, so index 3 holds
    // page 4.
    EXPECT_EQ(truth[1]["code"], "00010");
    EXPECT_EQ(truth[3]["page"], 4);
}

// Bad usage and a missing folder are mixed here, so any exit code but 0 will do.
TEST_F(FormCli, RejectsWhatDoesNotFit) {
    EXPECT_NE(Run("photo --layout 20 --answers 'XYZ' --out " + dir_.string()), 0);
    EXPECT_NE(Run("photo --layout 20 --size 12 --out " + dir_.string()), 0);
    EXPECT_NE(Run("blank --layout 25 --out " + (dir_ / "f.pdf").string()), 0);
    EXPECT_NE(Run("video --out " + (dir_ / "missing" / "v.avi").string() + " --seconds 0.2"), 0);
}

}  // namespace
}  // namespace zenvor::form::testing
