// The scanning screen over a real video file of a sheet held up to the camera, through
// the OpenCV camera source, frame by frame as the engine steps.
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "form/video.h"
#include "platform/camera/opencv_camera_source.h"
#include "scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

TEST(ScanScreenVideo, ASheetHeldUpInAVideoIsReadOnceWithThePreviewLiveUntilThen) {
    // The process number in the name keeps test runs going on at the same time from writing to the
    // same file.
    const auto video = std::filesystem::temp_directory_path() /
                       ("zenvor-screen-" + std::to_string(::getpid()) + ".avi");
    // After 14 matching answers the key continues E, A, B, C, D, E against B, C, *, blank, blank,
    // A. That makes 4 wrong and 2 empty; the '*' counts as wrong and comes back unchanged in
    // ogrenci_cevaplari.
    const std::string answers = "ABCDEABCDEABCDBC*  A";
    form::VideoOptions options;
    options.seconds = 2;
    const auto made = form::WriteHandHeldVideo(
        video.string(), form::FormGeometryFor(form::Paper::A4),
        *form::FormFromText(kLayouts[0], answers, "12345"), *form::PhotoSettingsForLevel("clean"),
        options, 5);
    ASSERT_TRUE(made.write.ok) << made.write.error;

    ScanScreen screen(Frames{});
    // This replaces the fixture's factory and must happen before open(), which starts the screen
    // and asks for its camera. The screen's own settings are kept except for the source. The
    // fixture's camera pointer stays null here.
    screen.host.camera = [&](const CameraSettings& requested) {
        CameraSettings s = requested;
        s.source = video.string();
        return std::make_unique<OpenCvCameraSource>(s, screen.host.log);
    };
    ScanManager& scan = screen.open();
    int previewed = 0;
    // The limit of ten steps beyond the video's length ends the loop if no frame is ever read.
    const bool read = screen.host.runner().until(
        [&] {
            previewed += !scan.cameraPreviewImage->picture.empty();
            return scan.scanningIsFinished;
        },
        made.frames + 10);
    // The file is removed before the assertions, since a failing ASSERT leaves the test at once.
    std::filesystem::remove(video);

    ASSERT_TRUE(read) << "no frame of the video was read";
    EXPECT_GE(previewed, made.heldFrom / 2) << "the preview shows the frames before the read";
    EXPECT_EQ(scan.testsonuc->text, "Doğru:14 - Yanlış:4 - Boş:2");
    EXPECT_EQ(scan.ogrencino->text, "Öğrenci no:12345");
    EXPECT_EQ(scan.ogrenci_cevaplari, answers);
    EXPECT_EQ(screen.host.device.vibrations, 1);
    EXPECT_TRUE(scan.sonucPanel->shown());
}

}  // namespace
}  // namespace zenvor::scan::testing
