/*
 * Drives the OpenCV camera source through still images, videos, picture folders and sources that
 * do not open, with the files written to a temporary folder. The tests call initialize to ask for
 * an opening and then poll, which does the opening and delivers the frames; after that they read
 * the current frame and the event counts. Colours and grey levels identify the frames, so a
 * skipped or repeated one shows up as a wrong number. Paced playback takes its time from a clock
 * the test moves by hand, which keeps the results independent of the machine's speed.
 */
#include "platform/camera/opencv_camera_source.h"

#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "support/temp_dir.h"
#include "platform/camera/rgba_frame.h"
#include "platform/fakes/memory_log.h"

namespace zenvor {
namespace {

// Counts the source's events.
struct Recorder {
    int initialized = 0, disposed = 0;
    std::vector<int> errors;
    // The callbacks hold a pointer to this recorder, so it must stay in place while the camera can
    // still raise events. The tests declare it before the camera, which makes it the last of the
    // two to be destroyed.
    CameraSource::Events events() {
        return {[this] { ++initialized; }, [this] { ++disposed; }, [this](int code) { errors.push_back(code); }};
    }
};

// Takes x before y, while OpenCV's at() wants the row first. The frame must be non-null and of
// type CV_8UC4, since at() does not check the element type in release builds.
cv::Vec4b pixel(const cv::Mat* frame, int x, int y) { return frame->at<cv::Vec4b>(y, x); }

// A picture whose left half is pure blue and right half pure red, in OpenCV's BGR.
cv::Mat blueLeftRedRight(int w = 32, int h = 16) {
    cv::Mat bgr(h, w, CV_8UC3, cv::Scalar(0, 0, 255));
    // With the default width of 32, columns 0 to 15 turn blue and 16 to 31 stay red, so the first
    // and last columns tell whether the picture was mirrored.
    bgr(cv::Rect(0, 0, w / 2, h)).setTo(cv::Scalar(255, 0, 0));
    return bgr;
}

// A uniform grey level per frame, far enough apart to survive JPEG coding.
constexpr int kVideoFrames = 5;
// Frames 0 to 4 get 20, 70, 120, 170 and 220. A sixth frame would ask for 270, which no longer
// fits a byte, so more frames need a smaller step.
int levelOf(int frame) { return 20 + 50 * frame; }

// Returns an empty path when this OpenCV has no MJPG writer, and callers then skip their test. The
// rate of 10 frames a second is what the paced tests compute their expected frames from.
std::filesystem::path writeVideo(const test::TempDir& dir) {
    const auto path = dir / "clip.avi";
    cv::VideoWriter writer(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, cv::Size(64, 48));
    if (!writer.isOpened()) return {};
    for (int i = 0; i < kVideoFrames; ++i) writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(levelOf(i))));
    // Finishes the file now, so that it is complete before a camera opens it.
    writer.release();
    return path;
}

// The frame index whose grey level the frame shows.
int frameIndex(const cv::Mat* frame) {
    // One channel is enough because the picture is grey. Levels lie 50 apart and a match needs a
    // difference under 10, so at most one index fits: 73 gives frame 1, while 95 fits none and
    // gives -1.
    const int v = pixel(frame, 10, 10)[0];
    for (int i = 0; i < kVideoFrames; ++i)
        if (std::abs(v - levelOf(i)) < 10) return i;
    return -1;
}

CameraSettings sourceAt(const std::filesystem::path& p, bool loop = false) {
    CameraSettings s;
    s.source = p.string();
    s.loop = loop;
    return s;
}

// Colour channels change from BGR to RGBA order, a missing alpha becomes 255 and an existing one
// is kept. Sixteen-bit values are scaled rather than cut: 65535 / 255 is 257, so 257 * 128 comes
// out as 128.
TEST(ToRgba, EveryInputLayoutBecomesEightBitRgba) {
    struct Row {
        const char* name;
        cv::Mat input;
        cv::Vec4b expected;
    };
    const Row rows[] = {
        {"grey", cv::Mat(2, 2, CV_8UC1, cv::Scalar(77)), {77, 77, 77, 255}},
        {"BGR", cv::Mat(2, 2, CV_8UC3, cv::Scalar(10, 20, 30)), {30, 20, 10, 255}},
        {"BGRA", cv::Mat(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 40)), {30, 20, 10, 40}},
        {"16-bit BGR", cv::Mat(2, 2, CV_16UC3, cv::Scalar(0, 257 * 128, 65535)), {255, 128, 0, 255}},
    };
    for (const Row& row : rows) {
        const cv::Mat out = toRgba(row.input);
        // Stops here on a wrong type, because the next line would otherwise read the pixels with
        // the wrong element size.
        ASSERT_EQ(out.type(), CV_8UC4) << row.name;
        EXPECT_EQ(out.at<cv::Vec4b>(1, 1), row.expected) << row.name;
    }
    // Two channels are neither grey nor colour, so the conversion refuses them instead of guessing
    // a layout.
    EXPECT_THROW(toRgba(cv::Mat(2, 2, CV_8UC2)), std::invalid_argument);
}

TEST(OpenCvCameraSource, ImageGivesTheSamePictureEveryPollInRgbaAndFlips) {
    test::TempDir dir;
    const auto file = dir / "sheet.png";
    ASSERT_TRUE(cv::imwrite(file.string(), blueLeftRedRight()));
    MemoryLog log;
    Recorder events;
    OpenCvCameraSource camera(sourceAt(file), log);
    camera.setEvents(events.events());

    camera.initialize();
    EXPECT_EQ(events.initialized, 0) << "initialise only records the request";
    EXPECT_EQ(camera.currentFrame(), nullptr);
    camera.poll();
    // Opening and first delivery happen in the same poll: the event has been raised and a frame is
    // already there.
    ASSERT_EQ(events.initialized, 1);
    ASSERT_NE(camera.currentFrame(), nullptr);
    EXPECT_TRUE(camera.isPlaying());
    EXPECT_EQ(camera.currentFrame()->type(), CV_8UC4);
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0), cv::Vec4b(0, 0, 255, 255)) << "blue in RGBA";
    EXPECT_EQ(pixel(camera.currentFrame(), 31, 0), cv::Vec4b(255, 0, 0, 255)) << "red in RGBA";

    // A still image counts as updated on each poll although its pixels do not change, so a
    // consumer waiting for new frames keeps running.
    for (int i = 0; i < 3; ++i) {
        camera.poll();
        EXPECT_TRUE(camera.didUpdateThisFrame());
        EXPECT_EQ(pixel(camera.currentFrame(), 0, 0), cv::Vec4b(0, 0, 255, 255));
    }
    // No poll stands between the setter and the check, so the flip has to reach the stored frame.
    // Column 0 then shows what was in column 31, red.
    camera.setFlipHorizontal(true);
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0), cv::Vec4b(255, 0, 0, 255))
        << "the frame already delivered is mirrored too";
    camera.poll();
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0), cv::Vec4b(255, 0, 0, 255)) << "mirrored";
    // The setter names the wanted state and does not toggle. Flipping the stored frame on every
    // call would bring blue back here.
    camera.setFlipHorizontal(true);
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0), cv::Vec4b(255, 0, 0, 255)) << "asking twice flips once";
    camera.setFlipHorizontal(false);
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0), cv::Vec4b(0, 0, 255, 255)) << "and back";
    EXPECT_EQ(events.disposed, 0);
}

TEST(OpenCvCameraSource, GreyImageArrivesAsRgba) {
    test::TempDir dir;
    const auto file = dir / "grey.png";
    ASSERT_TRUE(cv::imwrite(file.string(), cv::Mat(8, 8, CV_8UC1, cv::Scalar(90))));
    MemoryLog log;
    OpenCvCameraSource camera(sourceAt(file), log);
    camera.initialize();
    camera.poll();
    ASSERT_NE(camera.currentFrame(), nullptr);
    EXPECT_EQ(pixel(camera.currentFrame(), 3, 3), cv::Vec4b(90, 90, 90, 255));
}

TEST(OpenCvCameraSource, VideoPlaysOneFramePerPollThenIsDisposed) {
    test::TempDir dir;
    const auto file = writeVideo(dir);
    if (file.empty()) GTEST_SKIP() << "this OpenCV cannot write MJPG video";
    MemoryLog log;
    Recorder events;
    OpenCvCameraSource camera(sourceAt(file), log);
    camera.setEvents(events.events());
    camera.initialize();
    // The first poll both opens the file and delivers frame 0, so five polls show frames 0 to 4
    // with none lost to the opening.
    for (int i = 0; i < kVideoFrames; ++i) {
        camera.poll();
        ASSERT_TRUE(camera.didUpdateThisFrame()) << "frame " << i;
        EXPECT_EQ(frameIndex(camera.currentFrame()), i);
        EXPECT_EQ(camera.currentFrame()->size(), cv::Size(64, 48));
    }
    EXPECT_EQ(events.initialized, 1);
    // The sixth poll finds no frame left. Only then is the source disposed; the poll that
    // delivered the last frame leaves it open.
    camera.poll();
    EXPECT_EQ(events.disposed, 1) << "the end of the video releases the source";
    EXPECT_FALSE(camera.isPlaying());
    EXPECT_FALSE(camera.didUpdateThisFrame());
    EXPECT_EQ(camera.currentFrame(), nullptr);
    camera.poll();
    camera.stop();
    EXPECT_EQ(events.disposed, 1) << "disposed is raised once";
}

TEST(OpenCvCameraSource, LoopingVideoStartsAgainAtTheEnd) {
    test::TempDir dir;
    const auto file = writeVideo(dir);
    if (file.empty()) GTEST_SKIP() << "this OpenCV cannot write MJPG video";
    MemoryLog log;
    Recorder events;
    OpenCvCameraSource camera(sourceAt(file, true), log);
    camera.setEvents(events.events());
    camera.initialize();
    std::vector<int> seen;
    // Eleven polls cover two full passes and one more frame, so the return to the start is seen
    // twice.
    for (int i = 0; i < 2 * kVideoFrames + 1; ++i) {
        camera.poll();
        seen.push_back(frameIndex(camera.currentFrame()));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(events.disposed, 0);
    // The second stop finds nothing open and must not raise disposed again.
    camera.stop();
    camera.stop();
    EXPECT_EQ(events.disposed, 1);
    EXPECT_FALSE(camera.isPlaying());
}

// A clock that moves only when told.
struct ManualClock {
    OpenCvCameraSource::SteadyClock::time_point at{};
    void advance(double seconds) {
        // A count of seconds in floating point does not convert implicitly to the steady clock's
        // integer ticks, hence the explicit cast.
        at += std::chrono::duration_cast<OpenCvCameraSource::SteadyClock::duration>(
            std::chrono::duration<double>(seconds));
    }
    // The function reads the time when it is called, not when it is made, so later advances are
    // seen. It points at this clock, which must outlive the camera.
    OpenCvCameraSource::Now now() {
        return [this] { return at; };
    }
};

TEST(OpenCvCameraSource, APacedVideoPlaysAtItsOwnFrameRate) {
    test::TempDir dir;
    const auto file = writeVideo(dir);  // 10 frames a second
    if (file.empty()) GTEST_SKIP() << "this OpenCV cannot write MJPG video";
    struct Row {
        const char* what;
        double step;  // seconds between polls
        std::vector<int> frames;  // the frame after each poll; -1: no new frame
    };
    // Each frame lasts 0.1 seconds. Steps of 0.025 reach frame 1 on the fourth poll, with three
    // polls before it bringing nothing new; steps of 0.2 land on frames 2 and 4 and pass over 1
    // and 3.
    const Row rows[] = {
        {"polled at 40 a second", 0.025, {-1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3}},
        {"polled at 10 a second", 0.1, {1, 2, 3, 4}},
        {"polled late: frames it is late for are passed over", 0.2, {2, 4}},
    };
    for (const Row& row : rows) {
        MemoryLog log;
        ManualClock clock;
        CameraSettings s = sourceAt(file);
        s.paceVideo = true;
        OpenCvCameraSource camera(s, log, clock.now());
        camera.initialize();
        // This poll shows frame 0 with the clock still at its start, so the steps in the loop
        // count from there.
        camera.poll();
        ASSERT_EQ(frameIndex(camera.currentFrame()), 0) << row.what;
        std::vector<int> seen;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            clock.advance(row.step);
            camera.poll();
            // The frame stays available between updates, so its index alone cannot tell a new
            // frame from a held one; the update flag decides.
            seen.push_back(camera.didUpdateThisFrame() ? frameIndex(camera.currentFrame()) : -1);
            ASSERT_NE(camera.currentFrame(), nullptr) << row.what << ": the frame stays between updates";
        }
        EXPECT_EQ(seen, row.frames) << row.what;
    }
}

TEST(OpenCvCameraSource, APacedVideoLoopsAndIsNotHurriedByAPause) {
    test::TempDir dir;
    const auto file = writeVideo(dir);
    if (file.empty()) GTEST_SKIP() << "this OpenCV cannot write MJPG video";
    MemoryLog log;
    Recorder events;
    ManualClock clock;
    CameraSettings s = sourceAt(file, true);
    s.paceVideo = true;
    OpenCvCameraSource camera(s, log, clock.now());
    camera.setEvents(events.events());
    camera.initialize();
    camera.poll();
    clock.advance(0.1);
    camera.poll();
    ASSERT_EQ(frameIndex(camera.currentFrame()), 1);
    camera.pause();
    // Five seconds would be worth 50 frames at this rate. If they counted, the next poll after
    // play would not land on frame 2.
    clock.advance(5);
    camera.poll();
    camera.play();
    clock.advance(0.1);
    camera.poll();
    EXPECT_EQ(frameIndex(camera.currentFrame()), 2) << "the pause's time does not count";
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        clock.advance(0.1);
        camera.poll();
        seen.push_back(frameIndex(camera.currentFrame()));
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 0, 1, 2})) << "starts again at the end";
    EXPECT_EQ(events.disposed, 0);
}

// Without paceVideo the clock has no say: it stands still here and each poll still moves on by one
// frame.
TEST(OpenCvCameraSource, AnUnpacedVideoStillGivesOneFramePerPoll) {
    test::TempDir dir;
    const auto file = writeVideo(dir);
    if (file.empty()) GTEST_SKIP() << "this OpenCV cannot write MJPG video";
    MemoryLog log;
    ManualClock clock;  // never moves
    OpenCvCameraSource camera(sourceAt(file), log, clock.now());
    camera.initialize();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        camera.poll();
        seen.push_back(frameIndex(camera.currentFrame()));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

// Each test gets its own folder with three small pictures whose pixel value is their place in name
// order, so a played sequence reads as 1, 2, 3.
class ImageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Written out of order; the source reads them by name.
        ASSERT_TRUE(cv::imwrite((dir / "b.png").string(), cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(2))));
        ASSERT_TRUE(cv::imwrite((dir / "c.png").string(), cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(3))));
        ASSERT_TRUE(cv::imwrite((dir / "a.png").string(), cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(1))));
        // A file that is no picture must be passed over without taking a turn; the expected
        // sequences have no gap for it.
        std::ofstream(dir / "notes.txt") << "not a picture";
    }
    // Opens the camera and returns one value per poll, with 0 standing for no frame, a value none
    // of the pictures has. It calls initialize each time, so tests that go on playing poll
    // directly afterwards.
    std::vector<int> play(OpenCvCameraSource& camera, int polls) {
        std::vector<int> seen;
        camera.initialize();
        for (int i = 0; i < polls; ++i) {
            camera.poll();
            seen.push_back(camera.currentFrame() ? pixel(camera.currentFrame(), 0, 0)[0] : 0);
        }
        return seen;
    }
    test::TempDir dir;
    MemoryLog log;
    Recorder events;
};

TEST_F(ImageFolder, OnePicturePerPollByNameThenDisposed) {
    CameraSettings s;
    // Joining an empty name to the folder leaves its path with a trailing separator, so this form
    // of folder path is covered as well.
    s.source = (dir / "").string();
    OpenCvCameraSource camera(s, log);
    camera.setEvents(events.events());
    // The fourth poll runs past the last picture, which gives the 0 and the single disposal.
    EXPECT_EQ(play(camera, 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(events.disposed, 1);
}

TEST_F(ImageFolder, LoopStartsAgainAtTheFirstPicture) {
    CameraSettings s;
    s.source = (dir / "").string();
    s.loop = true;
    OpenCvCameraSource camera(s, log);
    camera.setEvents(events.events());
    EXPECT_EQ(play(camera, 7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(events.disposed, 0);
}

TEST_F(ImageFolder, PauseKeepsTheLastPictureAndPlayGoesOnFromIt) {
    CameraSettings s;
    s.source = (dir / "").string();
    OpenCvCameraSource camera(s, log);
    camera.setEvents(events.events());
    EXPECT_EQ(play(camera, 1), (std::vector<int>{1}));
    camera.pause();
    for (int i = 0; i < 3; ++i) {
        camera.poll();
        EXPECT_FALSE(camera.isPlaying());
        EXPECT_FALSE(camera.didUpdateThisFrame());
        ASSERT_NE(camera.currentFrame(), nullptr) << "the last picture stays";
        EXPECT_EQ(pixel(camera.currentFrame(), 0, 0)[0], 1);
    }
    EXPECT_EQ(events.disposed, 0) << "a pause releases nothing";
    camera.play();
    camera.poll();
    EXPECT_TRUE(camera.isPlaying());
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0)[0], 2) << "the next picture, not the first again";
    EXPECT_EQ(events.initialized, 1);

    // A stopped source is opened anew by play.
    camera.stop();
    // Pausing a stopped source does not get in the way of play, which asks for a new opening. The
    // event count rises to 2 and the folder starts again at picture 1, unlike after a plain pause.
    camera.pause();
    EXPECT_FALSE(camera.isPlaying());
    camera.play();
    camera.poll();
    EXPECT_EQ(events.initialized, 2);
    EXPECT_EQ(pixel(camera.currentFrame(), 0, 0)[0], 1);
}

// Each kind of failure has its own code and log text. The error comes once, during the poll, and
// leaves the source with no frame and not playing.
TEST(OpenCvCameraSource, SourcesThatDoNotOpenRaiseTheErrorEvent) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "empty");
    std::ofstream(dir / "empty" / "readme.txt") << "no pictures here";
    std::ofstream(dir / "fake.avi") << "this is not a video";
    struct Row {
        const char* name;
        std::string source;
        int code;
        const char* logged;
    };
    // A source made of digits is taken as a device number, not a path. The last row relies on the
    // machine having no device 99.
    const Row rows[] = {
        {"missing file", (dir / "missing.png").string(), kCameraNoSuchPath, "no such file or folder"},
        {"folder without pictures", (dir / "empty").string(), kCameraEmptyFolder, "no image in the folder"},
        {"file that is neither image nor video", (dir / "fake.avi").string(), kCameraCannotOpenFile, "cannot open"},
        {"device that does not exist", "99", kCameraCannotOpenDevice, "camera device 99"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryLog log;
        Recorder events;
        CameraSettings s;
        s.source = row.source;
        OpenCvCameraSource camera(s, log);
        camera.setEvents(events.events());
        camera.initialize();
        camera.poll();
        EXPECT_EQ(events.errors, std::vector<int>{row.code});
        EXPECT_EQ(events.initialized, 0);
        EXPECT_FALSE(camera.isPlaying());
        EXPECT_EQ(camera.currentFrame(), nullptr);
        EXPECT_TRUE(log.contains(row.logged));
        camera.stop();
        EXPECT_EQ(events.disposed, 0) << "nothing was opened, so nothing is disposed";
    }
}

TEST(OpenCvCameraSource, FrontFacingComesFromTheSettingsAndStopCancelsAPendingOpen) {
    test::TempDir dir;
    const auto file = dir / "p.png";
    ASSERT_TRUE(cv::imwrite(file.string(), blueLeftRedRight()));
    CameraSettings s = sourceAt(file);
    s.requestedIsFrontFacing = true;
    MemoryLog log;
    Recorder events;
    OpenCvCameraSource camera(s, log);
    camera.setEvents(events.events());
    EXPECT_TRUE(camera.isFrontFacing());
    camera.initialize();
    // The request is still waiting for a poll, so stop drops it: the poll that follows opens
    // nothing and no event is raised.
    camera.stop();
    camera.poll();
    EXPECT_EQ(events.initialized, 0);
    EXPECT_EQ(events.disposed, 0);

    camera.initialize();
    camera.poll();
    camera.initialize();  // opening again releases the first opening
    camera.poll();
    EXPECT_EQ(events.initialized, 2);
    EXPECT_EQ(events.disposed, 1);
}

}  // namespace
}  // namespace zenvor
