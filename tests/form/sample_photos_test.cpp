// Folders of simulated hand-held photos read by the scanner's reader. A misread
// (a grade that is wrong) is far worse than a sheet the scanner refuses, so each
// folder has its own floor of sheets read right and ceiling of sheets misread.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "helpers.h"

namespace zenvor::form::testing {
namespace {

struct SampleCase {
    const char* name;
    int layout;         // index into kLayouts
    Paper paper;
    const char* level;
    cv::Size frame;
    int minRight;       // of kSheets
    int maxMisread;
};

constexpr int kSheets = 20;
constexpr int kFrames = 2;  // frames per sheet; the first that passes decides
const cv::Size kVga{640, 480}, kHd{1280, 720};

class SamplePhotos : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SamplePhotos, ReadsEnoughAndMisreadsAlmostNone) {
    const SampleCase& c = GetParam();
    const std::filesystem::path dir = TempFolder(c.name);
    WriteSampleFolder(dir, scan::kLayouts[c.layout], c.paper, c.level, c.frame, kSheets, kFrames,
                      100 + c.layout);
    const SampleCounts counts = RunSampleFolder(dir);
    std::printf("[ counts   ] %s: %d right, %d not read, %d misread of %d\n", c.name, counts.right,
                counts.notRead, counts.misread, kSheets);
    EXPECT_EQ(counts.right + counts.notRead + counts.misread, kSheets);
    EXPECT_GE(counts.right, c.minRight) << c.name;
    EXPECT_LE(counts.misread, c.maxMisread) << c.name << "; first: " << counts.firstMisread;
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SamplePhotos,
    ::testing::Values(SampleCase{"q20_clean", 0, Paper::A4, "clean", kVga, 19, 0},
                      SampleCase{"q30_clean", 1, Paper::A4, "clean", kVga, 19, 0},
                      SampleCase{"q40_clean", 2, Paper::A5, "clean", kVga, 19, 0},
                      SampleCase{"q20_normal", 0, Paper::A5, "normal", kHd, 18, 0},
                      SampleCase{"q30_normal", 1, Paper::A4, "normal", kHd, 18, 0},
                      SampleCase{"q40_normal", 2, Paper::A4, "normal", kHd, 18, 0},
                      SampleCase{"q30_hard", 1, Paper::A5, "hard", kHd, 14, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The runner itself: a truth that disagrees is a misread, a frame without a sheet
// is not read, and the first frame that passes decides.
TEST(SampleRunner, SortsSheetsIntoRightNotReadAndMisread) {
    namespace fs = std::filesystem;
    const fs::path dir = TempFolder("runner");
    WriteSampleFolder(dir, scan::kLayouts[0], Paper::A4, "clean", {640, 480}, 3, 2, 77);
    // Sheet 1: the truth claims another answer on the first frame.
    const fs::path lie = dir / "sheet_101" / "frame_0.json";
    auto truth = TruthFromJson([&] {
        std::ifstream in(lie);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    ASSERT_TRUE(truth);
    truth->answers[0] = truth->answers[0] == 'A' ? 'B' : 'A';
    std::ofstream(lie) << TruthJson(*truth);
    // Sheet 2: every frame shows only a black table.
    for (const char* frame : {"frame_0.png", "frame_1.png"})
        cv::imwrite((dir / "sheet_102" / frame).string(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(30, 30, 30)));
    const SampleCounts counts = RunSampleFolder(dir);
    EXPECT_EQ(counts.right, 1);
    EXPECT_EQ(counts.misread, 1);
    EXPECT_EQ(counts.notRead, 1);
    EXPECT_NE(counts.firstMisread.find("sheet_101"), std::string::npos) << counts.firstMisread;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zenvor::form::testing
