// Raw Y4M video for a browser's fake camera: a header the browser accepts, frames of
// the exact size, colours that come back as they went in, and a truthful video.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/video.h"
#include "form/y4m_writer.h"
#include "helpers.h"

namespace zenvor::form::testing {
namespace {

// The folder is emptied before use, so files left by a run that stopped early cannot pass for new
// ones. Each test needs a name of its own, or one could delete the files of another running beside
// it.
std::filesystem::path Scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("zenvor-y4m-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Binary mode keeps every byte as it is, which the sizes and offsets computed from the result
// depend on.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Y4mHeader, WritesTheRateAsAFractionOfWholeNumbers) {
    struct Case {
        cv::Size size;
        double fps;
        const char* header;
    };
    // The rate must come out in whole numbers and lowest terms: 29.97 is 2997:100, which cannot be
    // reduced, while 12.5 is 25:2.
    const Case cases[] = {
        {{1280, 720}, 30, "YUV4MPEG2 W1280 H720 F30:1 Ip A1:1 C420jpeg\n"},
        {{640, 480}, 29.97, "YUV4MPEG2 W640 H480 F2997:100 Ip A1:1 C420jpeg\n"},
        {{640, 480}, 12.5, "YUV4MPEG2 W640 H480 F25:2 Ip A1:1 C420jpeg\n"},
        {{2, 2}, 1, "YUV4MPEG2 W2 H2 F1:1 Ip A1:1 C420jpeg\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Y4mHeader(c.size, c.fps), c.header) << c.fps << " fps";
}

TEST(Y4mWriter, FramesFollowTheHeaderAsI420Planes) {
    const auto dir = Scratch("planes");
    const auto file = dir / "four.y4m";
    Y4mWriter writer(file.string(), {4, 2}, 30);
    ASSERT_TRUE(writer.ok());
    const cv::Mat white(2, 4, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    const cv::Mat black(2, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    EXPECT_TRUE(writer.write(white));
    EXPECT_TRUE(writer.write(black));
    // Closing comes before the file is read back, so that nothing written is still waiting in a
    // buffer.
    ASSERT_TRUE(writer.close());

    const std::string body = Slurp(file);
    const std::string header = Y4mHeader({4, 2}, 30);
    // For 4 x 2 pixels this is 8 bytes of Y and 2 each of U and V, 12 in all.
    const std::size_t frameBytes = 4 * 2 + 2 * (2 * 1);  // Y, then U and V at a quarter each
    // The 6 is the length of the "FRAME\n" marker ahead of each picture, so a frame takes 18 bytes
    // here.
    ASSERT_EQ(body.size(), header.size() + 2 * (6 + frameBytes));
    EXPECT_EQ(body.substr(0, header.size()), header);
    EXPECT_EQ(body.substr(header.size(), 6), "FRAME\n");
    // Skips the header, the whole frames before this one and its marker to reach byte i of the Y
    // plane. The cast matters because char may be signed, and a bright value would then turn
    // negative.
    const auto luma = [&](int frame, int i) {
        return static_cast<unsigned char>(body[header.size() + frame * (6 + frameBytes) + 6 + i]);
    };
    EXPECT_GT(luma(0, 0), 230) << "white is bright";
    EXPECT_LT(luma(1, 0), 25) << "black is dark";
    std::filesystem::remove_all(dir);
}

TEST(Y4mWriter, RefusesWhatAPlayerCouldNotShow) {
    const auto dir = Scratch("refuse");
    // A refusal shows in ok() after construction, not as an exception, so callers have to ask
    // before they write.
    Y4mWriter odd((dir / "odd.y4m").string(), {5, 4}, 30);
    EXPECT_FALSE(odd.ok()) << "I420 needs an even width and height";
    Y4mWriter still((dir / "still.y4m").string(), {4, 4}, 0);
    EXPECT_FALSE(still.ok()) << "a rate of 0 frames a second";
    // The parent folders do not exist, and the writer is expected to fail rather than create them.
    Y4mWriter nowhere((dir / "no" / "such" / "folder.y4m").string(), {4, 4}, 30);
    EXPECT_FALSE(nowhere.ok());

    Y4mWriter writer((dir / "sized.y4m").string(), {4, 4}, 30);
    ASSERT_TRUE(writer.ok());
    // Each of the two frames is wrong in one way only, first in its height and then in its
    // channels, so each check is tested on its own.
    EXPECT_FALSE(writer.write(cv::Mat(2, 4, CV_8UC4, cv::Scalar::all(0)))) << "a frame of another size";
    EXPECT_FALSE(writer.write(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)))) << "a frame without alpha";
    std::filesystem::remove_all(dir);
}

TEST(Y4mWriter, ColoursComeBackAsTheyWentIn) {
    // A frame's planes turned back to RGB: the reader must see the sheet's colours.
    const cv::Scalar colours[] = {{200, 40, 40, 255}, {40, 160, 220, 255}, {128, 128, 128, 255}};
    for (const cv::Scalar& c : colours) {
        // I420 keeps one colour sample for every 2 x 2 pixels. An even frame of a single colour
        // has no neighbours to blend, which leaves only the rounding of the two conversions for
        // the tolerance of 4.
        const cv::Mat rgba(16, 16, CV_8UC4, c);
        cv::Mat back;
        cv::cvtColor(RgbaToI420(rgba), back, cv::COLOR_YUV2RGBA_I420);
        const cv::Scalar mean = cv::mean(back);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(mean[ch], c[ch], 4) << "channel " << ch << " of " << c;
    }
}

TEST(HandHeldVideo, AY4mPathGivesARawVideoOfTheSheet) {
    const auto dir = Scratch("video");
    const auto file = dir / "sheet.y4m";
    PhotoSettings s = *PhotoSettingsForLevel("clean");
    s.frameSize = {640, 480};
    std::mt19937_64 random(5);
    const FilledForm form = RandomForm(scan::kLayouts[2], random);
    const VideoOutcome video = WriteHandHeldVideo(file.string(), FormGeometryFor(Paper::A4), form, s,
                                                  {.seconds = 0.5, .fps = 10}, 3);
    ASSERT_TRUE(video.write.ok) << video.write.error;
    ASSERT_EQ(video.frames, 5);

    const std::string body = Slurp(file);
    const std::string header = Y4mHeader({640, 480}, 10);
    const std::size_t frameBytes = 640 * 480 * 3 / 2;
    // A frame is 640 * 480 * 3 / 2 = 460800 bytes. The test must stop on a wrong size, because the
    // pointer to the last frame below is worked out from it.
    ASSERT_EQ(body.size(), header.size() + 5 * (6 + frameBytes));
    // The last frame, decoded as a browser would, reads as the truth says.
    const std::size_t last = header.size() + 4 * (6 + frameBytes) + 6;
    // OpenCV takes I420 as one channel with half as many rows again: 480 of Y and 240 holding U
    // and V, 720 in all. The matrix only points into body, which must outlive it; the const_cast
    // is there because the constructor wants a mutable pointer, though the pixels are only read.
    const cv::Mat planes(480 * 3 / 2, 640, CV_8UC1, const_cast<char*>(body.data() + last));
    cv::Mat rgba;
    cv::cvtColor(planes, rgba, cv::COLOR_YUV2RGBA_I420);
    const scan::SheetReading reading = scan::ReadSheet(rgba, ReadAll(scan::kLayouts[2]));
    EXPECT_TRUE(ReadsAs(reading, video.truth)) << reading.error.detail << " " << reading.answers.answers;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zenvor::form::testing
