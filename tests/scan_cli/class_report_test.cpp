// --report and --report-csv as a teacher runs them over a folder of a class's photos.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/wait.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "scan/reader/layout.h"

namespace fs = std::filesystem;
using namespace zenvor;

namespace {

// Runs the built zenvor-scan program as a separate process over a folder of simulated photos and
// checks its exit code, its error text and the report files. Each test fills the "class" folder
// with writePhoto, calls run, then reads the results back with slurp. The tests tell two failures
// apart: 2 for a command line refused before reading, 1 for a run in which a sheet or a report
// failed. This key has 20 questions, which the sheets and the row count follow.
const std::string kKey = "ABCDEABCDEABCDEABCDE";

class ClassReportCli : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "zenvor-scan is not built";
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("zenvor-class-report-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "class");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writePhoto(const std::string& name, const std::string& answers, std::uint64_t seed) {
        const auto sheet = *form::FormFromText(scan::kLayouts[0], answers, "12345");
        auto frames = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), sheet,
                                             *form::PhotoSettingsForLevel("clean"), 1, seed);
        // The simulated frame is RGBA, but imwrite expects BGR; without the conversion red and
        // blue would be swapped in the file.
        cv::Mat bgr;
        cv::cvtColor(frames.at(0).rgba, bgr, cv::COLOR_RGBA2BGR);
        cv::imwrite((dir_ / "class" / name).string(), bgr);
    }

    // Exit code and what the tool wrote on its error stream.
    std::pair<int, std::string> run(const std::string& args) {
        // The order of the redirections matters: the error stream is first pointed at the pipe,
        // then normal output is dropped. The other way round, both would end in /dev/null and err
        // would stay empty.
        const std::string cmd = tool_.string() + " " + args + " 2>&1 >/dev/null";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::string err;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, pipe) != nullptr) err += buf;
        const int status = ::pclose(pipe);
        // pclose returns a wait status, not the exit code itself; a tool ended by a signal gives
        // -1, which matches no expected code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
    }

    static std::string slurp(const fs::path& p) {
        // A file that cannot be opened gives an empty string, so a missing report shows up as a
        // failed text check.
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    fs::path dir_;
};

TEST_F(ClassReportCli, AFolderOfSheetsGivesThePageAndTheTable) {
    writePhoto("a.png", kKey, 3);                    // all right
    writePhoto("b.png", "BBCDEABCDEABCDEABCD ", 4);  // q1 B, q20 blank
    // A plain grey picture with no form on it: it is counted as an input but cannot be read as a
    // sheet.
    cv::imwrite((dir_ / "class" / "c.png").string(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(90)));
    const auto [code, err] = run("--key " + kKey + " --report " + (dir_ / "r.html").string() +
                                 " --report-csv " + (dir_ / "r.csv").string() + " " +
                                 (dir_ / "class").string());
    // One unreadable input makes the exit code 1, but both reports are still written for the other
    // two sheets.
    EXPECT_EQ(code, 1) << err;  // c.png is no sheet
    const std::string csv = slurp(dir_ / "r.csv");
    std::istringstream lines(csv);
    std::string header, q1, line;
    std::getline(lines, header);
    std::getline(lines, q1);
    // Starts at 1 because the row for question 1 has already been read; the header is not counted,
    // leaving one row per question.
    int rows = 1;
    while (std::getline(lines, line)) ++rows;
    EXPECT_EQ(rows, 20);
    // Question 1 has key A; a.png answers A and b.png answers B, so one of the two read sheets is
    // right, a share of 0.500.
    EXPECT_EQ(q1, "1,A,1,0.500,1.000,1.000,1,1,0,0,0,0,0");
    const std::string html = slurp(dir_ / "r.html");
    EXPECT_NE(html.find("3 girdiden 2 tanesi okundu"), std::string::npos);  // Turkish unless asked
    EXPECT_NE(html.find("<svg"), std::string::npos);
    run("--report-lang en --key " + kKey + " --report " + (dir_ / "en.html").string() + " " +
        (dir_ / "class").string());
    EXPECT_NE(slurp(dir_ / "en.html").find("2 of 3 inputs read"), std::string::npos);
}

TEST_F(ClassReportCli, AReportWithoutAKeyIsRefusedBeforeAnythingIsRead) {
    writePhoto("a.png", kKey, 3);
    const auto [code, err] = run("--report " + (dir_ / "r.html").string() + " " +
                                 (dir_ / "class").string());
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("need the answer key"), std::string::npos) << err;
    // The refusal must also leave no empty report behind.
    EXPECT_FALSE(fs::exists(dir_ / "r.html"));
}

TEST_F(ClassReportCli, AnUnwritableReportIsBadUsage) {
    writePhoto("a.png", kKey, 3);
    const auto [code, err] = run("--key " + kKey + " --report " +
                                 (dir_ / "no-such-folder" / "r.html").string() + " " +
                                 (dir_ / "class").string());
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    EXPECT_NE(err.find("there is no folder"), std::string::npos) << "refused before a sheet is read: " << err;
}

// A report the disk cannot hold: the sheets were read, so it is no usage error, but
// the run fails with the system's reason.
TEST_F(ClassReportCli, AReportTheDiskCannotHoldFailsTheRunWithItsReason) {
    writePhoto("a.png", kKey, 3);
    // On Linux /dev/full opens for writing but fails the write as if the disk were full, so the
    // error comes only when the report is written, unlike the missing folder that is found
    // beforehand.
    const auto [code, err] = run("--key " + kKey + " --report-csv /dev/full " + (dir_ / "class").string());
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("cannot write /dev/full: No space left on device"), std::string::npos) << err;
}

}  // namespace
