// zenvor-scan beside one good photo, fed files that attack its decoders: every one is
// that input's "not read" with a plain reason, and the batch goes on to the end.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "scan/reader/layout.h"
#include "scan_cli/hostile_files.h"

namespace fs = std::filesystem;

namespace zenvor::cli {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
};

ToolRun Shell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun r;
    std::array<char, 65536> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) r.out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(nlohmann::json::parse(text.substr(at, end - at)));
    return lines;
}

class HostileInputs : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "zenvor-scan is not built";
        dir_ = fs::temp_directory_path() /
               ("zenvor-hostile-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path goodPhoto(const std::string& name) {
        const auto filled = *form::FormFromText(scan::kLayouts[0], "ABCDEABCDEABCDEABCDE", "12345");
        auto frames = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), filled,
                                             *form::PhotoSettingsForLevel("clean"), 1, 3);
        cv::Mat bgr;
        cv::cvtColor(frames.at(0).rgba, bgr, cv::COLOR_RGBA2BGR);
        const fs::path p = dir_ / name;
        cv::imwrite(p.string(), bgr);
        return p;
    }

    std::string tool() const { return tool_.string(); }

    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    fs::path dir_;
};

TEST_F(HostileInputs, EachIsReportedInItsPlaceWithAPlainReasonAndTheRestIsRead) {
    const std::string tooLarge = "larger than the 200 megapixels this tool reads";
    const std::string tooSmall = "too small to hold a form";
    const struct {
        std::string file;
        hostile::Bytes bytes;
        std::string reason;  // in the reason of every input the file gives
        std::size_t inputs;  // lines the file gives: one per page
    } cases[] = {
        {"one-pixel.png", hostile::Png(1, 1), tooSmall, 1},
        {"one-pixel.jpg", hostile::Jpeg(1, 1), tooSmall, 1},
        {"one-pixel.tif", hostile::Tiff(1, 1, 1), tooSmall, 1},
        {"one-pixel-pages.tif", hostile::Tiff(1, 1, 300), tooSmall, 300},
        {"declares-60000.png", hostile::PngDeclaring(60000, 60000), tooLarge, 1},
        {"declares-65000.jpg", hostile::JpegDeclaring(65000, 65000), tooLarge, 1},
        {"declares-60000.bmp", hostile::BmpDeclaring(60000, -60000), tooLarge, 1},
        {"declares-60000.pgm", hostile::PgmDeclaring(60000, 60000), tooLarge, 1},
        {"declares-60000.tif", hostile::TiffDeclaring(60000, 60000), tooLarge, 1},
        {"field-sized-page.pdf", hostile::PdfWithPage(200000, 200000), tooLarge, 1},
        {"looping-chain.tif", hostile::LoopingTiff(), "", 2},
    };
    std::string args = " --json -j 4";
    const fs::path good = goodPhoto("good.png");
    for (const auto& c : cases) {
        hostile::Write((dir_ / c.file).string(), c.bytes);
        args += " " + (dir_ / c.file).string();
    }
    args += " " + good.string();
    const ToolRun r = Shell(tool() + args + " 2>/dev/null");
    EXPECT_EQ(r.exitCode, 1) << "some inputs were not read";
    std::map<std::string, std::vector<nlohmann::json>> byFile;
    for (const auto& line : JsonLines(r.out)) {
        std::string input = line["input"];
        byFile[fs::path(input.substr(0, input.find("#page="))).filename().string()].push_back(line);
    }
    ASSERT_EQ(byFile["good.png"].size(), 1u) << r.out;
    EXPECT_TRUE(byFile["good.png"][0]["read"].get<bool>()) << "read after every hostile file";
    for (const auto& c : cases) {
        ASSERT_EQ(byFile[c.file].size(), c.inputs) << c.file;
        for (const auto& line : byFile[c.file]) {
            ASSERT_FALSE(line["read"].get<bool>()) << c.file;
            const std::string reason = line["reason"];
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
            EXPECT_FALSE(reason.empty()) << c.file;
            for (const char* libraryText : {"OpenCV", "cv::", "Assertion", "error: (-"})
                EXPECT_EQ(reason.find(libraryText), std::string::npos) << c.file << ": " << reason;
        }
    }
}

// A picture within the size limit that the memory at hand cannot hold: that input is
// not read, for want of memory, and the next one is.
TEST_F(HostileInputs, UnderAMemoryLimitAPictureTooLargeForItIsNotReadAndTheRestIs) {
    const fs::path huge = dir_ / "192-megapixels.png";
    ASSERT_TRUE(cv::imwrite(huge.string(), cv::Mat(12000, 16000, CV_8UC1, cv::Scalar(200)),
                            {cv::IMWRITE_PNG_COMPRESSION, 9}));
    const fs::path good = goodPhoto("good.png");
    const ToolRun r = Shell("ulimit -v 1500000; " + tool() + " --json -j 1 " + huge.string() + " " +
                            good.string() + " 2>/dev/null");
    EXPECT_EQ(r.exitCode, 1);
    const auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["reason"], "not enough memory to read it");
    EXPECT_TRUE(lines[1]["read"].get<bool>());
}

// Two large pictures (130 megapixels, 2.6 GB each while read) with two threads: the
// second waits for the first's pixels, so both are read in memory that holds one.
// Read side by side, one would fail for want of memory.
TEST_F(HostileInputs, LargePicturesAreReadOneAfterAnotherInMemoryThatHoldsOne) {
    const cv::Mat grey(10000, 13000, CV_8UC1, cv::Scalar(200));
    std::string args;
    for (const char* name : {"first-130-megapixels.png", "second-130-megapixels.png"}) {
        ASSERT_TRUE(cv::imwrite((dir_ / name).string(), grey, {cv::IMWRITE_PNG_COMPRESSION, 9}));
        args += " " + (dir_ / name).string();
    }
    const ToolRun r = Shell("ulimit -v 4000000; " + tool() + " --json -j 2" + args + " 2>/dev/null");
    const auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const auto& line : lines) EXPECT_EQ(line["reason"], "no marks") << line;
}

TEST_F(HostileInputs, ACsvCellASpreadsheetWouldRunStaysText) {
    const fs::path photo = goodPhoto("sheet.png");
    const std::string formula = "=HYPERLINK(\"http:x\",\"c\").png";
    fs::copy_file(photo, dir_ / formula);
    hostile::Write((dir_ / "@SUM(1+1).png").string(), hostile::Png(1, 1));
    const ToolRun r = Shell("cd " + dir_.string() + " && " + tool() + " --csv table.csv '" + formula +
                        "' '@SUM(1+1).png' sheet.png >/dev/null 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    std::ifstream in(dir_ / "table.csv");
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[1].starts_with("\"'=HYPERLINK(\"\"http:x\"\",\"\"c\"\").png\",")) << rows[1];
    EXPECT_TRUE(rows[2].starts_with("\"'@SUM(1+1).png\",")) << rows[2];
    EXPECT_TRUE(rows[3].starts_with("\"sheet.png\",")) << "a plain name is left as it is: " << rows[3];
}

// A file may be named with a line break, an escape sequence or bytes that are no
// UTF-8: on the terminal each result stays one line and no sequence reaches it raw;
// JSON keeps the name exact, as its escapes allow.
TEST_F(HostileInputs, ANameWithALineBreakOrAnEscapeStaysOneLineOnTheTerminal) {
    const fs::path photo = goodPhoto("sheet.png");
    const std::string twoLines = "two\nlines.png", escape = "red\x1b[31m.png", notUtf8 = "caf\xe9.png";
    fs::copy_file(photo, dir_ / twoLines);
    for (const std::string& name : {escape, notUtf8}) hostile::Write((dir_ / name).string(), {'x'});
    const std::string names = "\"$(printf 'two\\nlines.png')\" \"$(printf 'red\\033[31m.png')\" "
                              "\"$(printf 'caf\\351.png')\"";
    const ToolRun text = Shell("cd " + dir_.string() + " && " + tool() + " " + names + " 2>&1");
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("two\\nlines.png: code 00000"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nred\\x1b[31m.png: not read ("), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\ncaf\\xe9.png: not read ("), std::string::npos) << text.out;

    const ToolRun json = Shell("cd " + dir_.string() + " && " + tool() + " --json " + names + " 2>/dev/null");
    const auto lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 3u) << json.out;
    EXPECT_EQ(lines[0]["input"], twoLines);
    EXPECT_TRUE(lines[0]["read"].get<bool>());
    EXPECT_EQ(lines[1]["input"], escape);
}

// A table that cannot be written out whole (the disk full) fails the run, with the reason.
TEST_F(HostileInputs, ACsvTableTheDiskCannotHoldFailsTheRun) {
    const fs::path photo = goodPhoto("sheet.png");
    const ToolRun r = Shell(tool() + " --csv /dev/full " + photo.string() + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("cannot write /dev/full: No space left on device"), std::string::npos) << r.out;
}

TEST_F(HostileInputs, OnePictureIsReadFromStandardInput) {
    const fs::path photo = goodPhoto("sheet.jpg");
    const ToolRun r = Shell(tool() + " --json - < " + photo.string() + " 2>/dev/null");
    EXPECT_EQ(r.exitCode, 0);
    const auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["input"], "-");
    EXPECT_EQ(lines[0]["answers"], "ABCDEABCDEABCDEABCDE");

    const ToolRun twice = Shell(tool() + " - - < " + photo.string() + " 2>&1");
    EXPECT_EQ(twice.exitCode, 2) << twice.out;
    EXPECT_NE(twice.out.find("name it once"), std::string::npos) << twice.out;

    // Formats are told by their bytes: a TIFF's first page is decoded and looked at.
    hostile::Write((dir_ / "pages.tif").string(), hostile::Tiff(40, 40, 2));
    const ToolRun tiff = Shell(tool() + " --json - < " + (dir_ / "pages.tif").string() + " 2>/dev/null");
    ASSERT_EQ(JsonLines(tiff.out).size(), 1u) << tiff.out;
    EXPECT_EQ(JsonLines(tiff.out)[0]["reason"], "no marks");

    const ToolRun empty = Shell(tool() + " --json - < /dev/null 2>/dev/null");
    EXPECT_EQ(empty.exitCode, 1);
    ASSERT_EQ(JsonLines(empty.out).size(), 1u);
    EXPECT_EQ(JsonLines(empty.out)[0]["reason"], "nothing on standard input");
}

// Results are printed in input order as each and all before it are read: the first
// photo's line arrives while the second input, standard input, is still open.
TEST_F(HostileInputs, AResultIsPrintedBeforeLaterInputsAreRead) {
    const fs::path photo = goodPhoto("first.png");
    int toTool[2], fromTool[2];
    ASSERT_EQ(::pipe(toTool), 0);
    ASSERT_EQ(::pipe(fromTool), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(toTool[0], 0);
        ::dup2(fromTool[1], 1);
        ::close(toTool[1]);
        ::close(fromTool[0]);
        std::freopen("/dev/null", "w", stderr);
        ::execl(tool_.c_str(), "zenvor-scan", "--json", "-j", "2", photo.c_str(), "-", nullptr);
        ::_exit(127);
    }
    ::close(toTool[0]);
    ::close(fromTool[1]);
    // Blocks until the first line comes; a tool that held its output back to the end
    // would never send it while its standard input stays open.
    FILE* out = ::fdopen(fromTool[0], "r");
    std::array<char, 65536> line{};
    ASSERT_NE(std::fgets(line.data(), line.size(), out), nullptr);
    const auto first = nlohmann::json::parse(line.data());
    EXPECT_EQ(first["input"], photo.string());
    EXPECT_TRUE(first["read"].get<bool>());
    ::close(toTool[1]);  // standard input ends: nothing on it
    ASSERT_NE(std::fgets(line.data(), line.size(), out), nullptr);
    EXPECT_EQ(nlohmann::json::parse(line.data())["input"], "-");
    std::fclose(out);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace zenvor::cli
