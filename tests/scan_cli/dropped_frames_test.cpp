// A video whose every frame the misread guard drops: the reason names the last frame
// dropped and the guard's own words for it.
#include <array>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "reader/misread_fixtures.h"

namespace fs = std::filesystem;

namespace {

TEST(DroppedFrames, TheReasonSaysWhichFrameTheGuardDroppedAndWhy) {
    const fs::path tool = fs::path(ZENVOR_BIN_DIR) / "zenvor-scan";
    if (!fs::exists(tool)) GTEST_SKIP() << "zenvor-scan is not built";
    const fs::path video = fs::temp_directory_path() / ("zenvor-dropped-" + std::to_string(::getpid()) + ".avi");
    // The rules take the paper's outline for the broken corner mark; the guard sees
    // that the warped sheet is no sheet. An ink bar on the broken mark makes it an
    // oblong, so that it cannot stand in for the outline as a dark square either.
    zenvor::scan::testing::TableScene scene;
    scene.oblongMark = true;
    const cv::Mat rgba = zenvor::scan::testing::DrawSheetOnTable(scene);
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    {
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, bgr.size());
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 4; ++i) writer.write(bgr);
    }
    FILE* pipe = ::popen((tool.string() + " --json " + video.string() + " 2>/dev/null").c_str(), "r");
    std::array<char, 65536> line{};
    ASSERT_NE(std::fgets(line.data(), line.size(), pipe), nullptr);
    ::pclose(pipe);
    fs::remove(video);
    const std::string reason = nlohmann::json::parse(line.data())["reason"];
    EXPECT_NE(reason.find("; last frame 3 dropped by the guard: "), std::string::npos) << reason;
    EXPECT_GT(reason.size(), reason.find("by the guard: ") + 14) << "the guard's words follow: " << reason;
}

}  // namespace
