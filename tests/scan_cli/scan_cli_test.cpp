// The command-line scanner as a teacher runs it: photos, a folder, a video and
// files that are not sheets, with the JSON lines and the exit code checked.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/wait.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "form/video.h"
#include "scan/reader/layout.h"

namespace fs = std::filesystem;
using namespace zenvor;

namespace {

const std::string kKey = "ABCDEABCDEABCDEABCDE";
const std::string kAnswers = "ABCDE*  DEABCDEABCAA";  // 15 right, 1 double, 2 blank, 2 wrong
const std::string kNumber = "12 45";

struct CliRun {
    int exitCode;
    std::vector<nlohmann::ordered_json> lines;
};

class ScanCli : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "zenvor-scan is not built";
        dir_ = fs::temp_directory_path() /
               ("zenvor-scan-cli-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    form::FilledForm sheet() const {
        return *form::FormFromText(scan::kLayouts[0], kAnswers, kNumber);
    }

    fs::path writePhoto(const std::string& name, std::uint64_t seed) {
        auto frames = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), sheet(),
                                             *form::PhotoSettingsForLevel("clean"), 1, seed);
        cv::Mat bgr;
        cv::cvtColor(frames.at(0).rgba, bgr, cv::COLOR_RGBA2BGR);
        fs::path p = dir_ / name;
        cv::imwrite(p.string(), bgr);
        return p;
    }

    CliRun run(const std::string& args) {
        const std::string cmd = tool_.string() + " " + args + " 2>/dev/null";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        CliRun r{-1, {}};
        std::array<char, 65536> buf{};
        while (std::fgets(buf.data(), buf.size(), pipe) != nullptr)
            r.lines.push_back(nlohmann::ordered_json::parse(buf.data()));
        const int status = ::pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    fs::path dir_;
};

std::vector<std::string> memberNames(const nlohmann::ordered_json& j) {
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
    return names;
}

TEST_F(ScanCli, APhotoGivesOneJsonLineWithExactlyTheReadingsMembers) {
    const fs::path photo = writePhoto("sheet.png", 3);
    CliRun r = run("--no-retry --json --type 4 --key " + kKey + " " + photo.string());
    ASSERT_EQ(r.lines.size(), 1u);
    const auto& j = r.lines[0];
    EXPECT_EQ(memberNames(j), (std::vector<std::string>{"input", "read", "code", "answers",
                                                        "student_no", "dogru", "yanlis", "bos",
                                                        "net", "puan", "try"}));
    EXPECT_EQ(j["input"], photo.string());
    EXPECT_EQ(j["read"], true);
    EXPECT_EQ(j["code"], "00000");
    EXPECT_EQ(j["answers"], kAnswers);
    EXPECT_EQ(j["student_no"], kNumber);
    EXPECT_EQ(j["dogru"], 15);
    EXPECT_EQ(j["yanlis"], 3);
    EXPECT_EQ(j["bos"], 2);
    EXPECT_DOUBLE_EQ(j["net"].get<double>(), 15 - 3 / 4.0);
    EXPECT_DOUBLE_EQ(j["puan"].get<double>(), (15 - 3 / 4.0) * 5);
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ScanCli, AFolderIsReadInNameOrderAndAnUnreadPictureSetsTheExitCode) {
    writePhoto("a.png", 4);
    cv::imwrite((dir_ / "b.png").string(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90)));
    writePhoto("c.png", 5);
    CliRun r = run("--json -j 3 --key " + kKey + " " + dir_.string());
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0]["read"], true);
    EXPECT_EQ(r.lines[1]["read"], false);
    EXPECT_EQ(memberNames(r.lines[1]), (std::vector<std::string>{"input", "read", "reason"}));
    EXPECT_EQ(r.lines[2]["read"], true);
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ScanCli, AVideoIsReadAtTheFirstFrameThatPassesAndNamesIt) {
    const fs::path video = dir_ / "held.avi";
    form::VideoOptions options;
    options.seconds = 2;
    auto outcome = form::WriteHandHeldVideo(video.string(), form::FormGeometryFor(form::Paper::A4),
                                            sheet(), *form::PhotoSettingsForLevel("clean"),
                                            options, 9);
    ASSERT_TRUE(outcome.write.ok) << outcome.write.error;
    CliRun r = run("--json --key " + kKey + " " + video.string());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["read"], true);
    EXPECT_EQ(r.lines[0]["answers"], kAnswers);
    ASSERT_TRUE(r.lines[0].contains("frame"));
    EXPECT_GE(r.lines[0]["frame"].get<int>(), 0);
}

TEST_F(ScanCli, ANameThatIsNoFileIsBadUsage) {
    CliRun r = run("--json " + (dir_ / "missing.png").string());
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
