// zenvor-form from the command line, when it has been built beside the tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "helpers.h"

namespace zenvor::form::testing {
namespace {

namespace fs = std::filesystem;

class FormCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << tool_ << " is not built";
        dir_ = TempFolder("cli");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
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
    EXPECT_EQ(cv::imread((dir_ / "f.png").string()).cols, 595);  // 210 mm at 72 dpi
}

TEST_F(FormCli, PhotoWritesFramesWhoseTruthTheReaderConfirms) {
    ASSERT_EQ(Run("photo --layout 40 --answers 'AB *E' --number '12 45' --level clean --frames 2 "
                  "--seed 3 --size 640x480 --out " + dir_.string()),
              0);
    for (const char* stem : {"frame_0001", "frame_0002"}) {
        std::ifstream in(dir_ / (std::string(stem) + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        const auto truth = TruthFromJson(text.str());
        ASSERT_TRUE(truth) << stem;
        EXPECT_EQ(truth->answers, "AB *E" + std::string(35, ' '));
        EXPECT_EQ(truth->number, "12 45");
        cv::Mat rgba;
        cv::cvtColor(cv::imread((dir_ / (std::string(stem) + ".png")).string()), rgba,
                     cv::COLOR_BGR2RGBA);
        EXPECT_TRUE(ReadsAs(scan::ReadSheet(rgba, ReadAll(scan::kLayouts[2])), *truth)) << stem;
    }
}

TEST_F(FormCli, RejectsWhatDoesNotFit) {
    EXPECT_NE(Run("photo --layout 20 --answers 'XYZ' --out " + dir_.string()), 0);
    EXPECT_NE(Run("photo --layout 20 --size 12 --out " + dir_.string()), 0);
    EXPECT_NE(Run("blank --layout 25 --out " + (dir_ / "f.pdf").string()), 0);
    EXPECT_NE(Run("video --out " + (dir_ / "missing" / "v.avi").string() + " --seconds 0.2"), 0);
}

}  // namespace
}  // namespace zenvor::form::testing
