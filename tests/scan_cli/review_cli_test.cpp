// The review list on the command line: "review", --fills, --annotate, --no-review.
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
#include "scan/reader/layout.h"

namespace fs = std::filesystem;
using namespace zenvor;

namespace {

// Runs the built zenvor-scan on one simulated photo in which question 3 is marked faintly, and
// checks what that does to the JSON and to the annotated picture. SetUp draws and stores the
// photo, runJson passes it to the tool with the flags under test, and TearDown removes the folder.
// The same string fills in the sheet and serves as the key.
const std::string kKey = "ABCDEABCDEABCDEABCDE";

class ReviewCli : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "zenvor-scan is not built";
        dir_ = fs::temp_directory_path() / ("zenvor-review-cli-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Question 3 marked faintly: the rules may or may not see it.
        form::FilledForm f = *form::FormFromText(scan::kLayouts[0], kKey, "12345");
        f.optionDarkness.assign(20, {});
        // Indexes start at 0, so [2][2] is option C of question 3, the letter the key has there.
        // The other entries keep their initial value, and question 1's mark is still expected to
        // be dark.
        f.optionDarkness[2][2] = 0.35;
        auto frames = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f,
                                             *form::PhotoSettingsForLevel("clean"), 1, 11);
        cv::Mat bgr;
        cv::cvtColor(frames.at(0).rgba, bgr, cv::COLOR_RGBA2BGR);
        photo_ = dir_ / "faint.png";
        cv::imwrite(photo_.string(), bgr);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The whole output is parsed as one JSON value, which works because the single photo gives a
    // single line.
    nlohmann::ordered_json runJson(const std::string& args) {
        const std::string cmd = tool_.string() + " --json --key " + kKey + " " + args + " " +
                                photo_.string() + " 2>/dev/null";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[65536];
        while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
        ::pclose(pipe);
        return nlohmann::ordered_json::parse(out);
    }

    fs::path tool_ = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    fs::path dir_, photo_;
};

TEST_F(ReviewCli, AFaintMarkIsOnTheListAndItsFillsComeWithFills) {
    const auto plain = runJson("");
    // The list holds question numbers from 1, while fills and confidence are indexed from 0, so
    // question 3 is entry 2 there.
    EXPECT_EQ(plain["review"], nlohmann::ordered_json::array({3}));
    EXPECT_FALSE(plain.contains("fills"));
    const auto figures = runJson("--fills");
    ASSERT_EQ(figures["fills"].size(), 20u);
    ASSERT_EQ(figures["fills"][2].size(), 5u);
    EXPECT_GT(figures["fills"][2][2].get<double>(), 0.12);   // the faint C
    EXPECT_LT(figures["fills"][2][2].get<double>(), 0.40);
    EXPECT_GT(figures["fills"][0][0].get<double>(), 0.40);   // question 1's dark A
    EXPECT_LT(figures["confidence"][2].get<double>(), 1.0);
    EXPECT_EQ(figures["confidence"][0].get<double>(), 1.0);
}

TEST_F(ReviewCli, NoReviewAndExactLeaveTheListOut) {
    for (const char* flag : {"--no-review", "--exact"}) {
        const auto j = runJson(flag);
        EXPECT_TRUE(j["read"].get<bool>()) << flag;
        EXPECT_FALSE(j.contains("review")) << flag;
    }
}

TEST_F(ReviewCli, AnnotatedPicturesCircleTheReviewQuestionsInOrange) {
    runJson("--annotate " + (dir_ / "annotated").string());
    const cv::Mat bgr = cv::imread((dir_ / "annotated" / "faint.png").string());
    ASSERT_FALSE(bgr.empty());
    int orange = 0;
    // OpenCV stores blue first, so this is red 255, green 140, blue 0. The exact comparison works
    // because PNG is lossless.
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) orange += bgr.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 140, 255);
    EXPECT_GT(orange, 100);
}

}  // namespace
