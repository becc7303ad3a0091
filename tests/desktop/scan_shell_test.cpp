// The scanning screen in the desktop window: a sample video of a sheet held up is
// read to the result panel, and the screenshot shows it.
#include <gtest/gtest.h>

#include <filesystem>

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include "form/geometry.h"
#include "form/video.h"
#include "platform/desktop/kind_painters.h"
#include "scan/screen/scan_manager.h"
#include "scratch.h"
#include "shell_fixture.h"
#include "state/mydata.h"

namespace zenvor::desktop::testing {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "ABCDEABCDEABCDEABCDE";
// 16 right, 2 wrong, 2 blank against kKey.
const std::string kAnswers = kKey.substr(0, 16) + "AA  ";

// A 2-second 640x480 video of a clean sheet of the 20-question layout, made once.
const fs::path& SampleVideo() {
    static const fs::path path = [] {
        const fs::path file = Scratch() / "sheet.avi";
        const scan::Layout& layout = scan::kLayouts[0];
        form::PhotoSettings photo = *form::PhotoSettingsForLevel("clean");
        photo.frameSize = {640, 480};
        form::VideoOptions video;
        video.seconds = 2;
        const auto outcome = form::WriteHandHeldVideo(
            file.string(), form::FormGeometryFor(form::Paper::A4),
            *form::FormFromText(layout, kAnswers, "12345"), photo, video, 7);
        if (!outcome.write.ok) throw std::runtime_error(outcome.write.error);
        return file;
    }();
    return path;
}

bool Finished(Engine& engine) {
    const auto* scan = engine.currentScene<scan::ScanManager>();
    return scan != nullptr && scan->scanningIsFinished;
}

// Runs the shell from the Qt event loop, at most `limitMs` of wall time.
void RunToTheEnd(ShellFixture& f, int limitMs) {
    QEventLoop loop;
    f.shell->finished = [&](int code) {
        f.exitCode = code;
        loop.quit();
    };
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    f.shell->start();
    loop.exec();
}

// Share of the pixels in `area` brighter than `level` in every channel.
double BrightShare(const QImage& image, const QRect& area, int level) {
    int bright = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            bright += c.red() > level && c.green() > level && c.blue() > level;
        }
    return all > 0 ? static_cast<double>(bright) / all : 0;
}

TEST(ScanShell, ASampleVideoIsReadToTheResultPanelAndTheScreenshotShowsIt) {
    ResetMyData(Settings{});
    mydata().ftest = {"Deneme Sınavı", "Türkçe Test 1", kKey, 0, "17"};
    const fs::path shot = Scratch() / "result.png";
    fs::remove(shot);
    SceneRegistry registry;
    scan::RegisterScanScene(registry, nullptr);
    ShellOptions options;
    options.screenshot = shot;
    options.screenshotWhen = Finished;
    options.seconds = 30;
    ShellFixture f(std::move(registry), options, SampleVideo().string());

    RunToTheEnd(f, 60000);
    ASSERT_EQ(f.exitCode, kShellOk);
    auto* scan = f.shell->engine().currentScene<scan::ScanManager>();
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->scanningIsFinished) << "no sheet was read from the sample video";
    EXPECT_EQ(scan->testsonuc->text, "Doğru:16 - Yanlış:2 - Boş:2");
    EXPECT_EQ(scan->ogrencino->text, "Öğrenci no:12345");
    EXPECT_EQ(scan->testbaslik->text, "Deneme Sınavı");
    EXPECT_EQ(f.device.vibrations(), 1);
    EXPECT_TRUE(scan->sonucPanel->shown());

    // The window reports a 1080-pixel-wide screen, so the result picture spans the canvas.
    const cv::Mat& result = scan->resultImage->picture;
    EXPECT_EQ(result.cols, scan::kSheetWidth);
    EXPECT_EQ(result.rows, scan::kSheetHeight);
    EXPECT_EQ(scan->resultImage->place.w, 1080);

    QImage png(QString::fromStdString(shot.string()));
    ASSERT_FALSE(png.isNull()) << "no screenshot at " << shot;
    EXPECT_EQ(png.size(), QSize(450, 800));
    SceneView& view = f.shell->view();
    const QRectF pictureArea = FittedRect(QSizeF(result.cols, result.rows),
                                          view.viewRect(*scan->resultImage));
    EXPECT_NEAR(pictureArea.width() / pictureArea.height(),
                static_cast<double>(result.cols) / result.rows, 0.01);
    // The sheet is light paper; just below it is the dark backdrop.
    EXPECT_GT(BrightShare(png, pictureArea.adjusted(10, 10, -10, -10).toRect(), 150), 0.6);
    const QRect belowPicture(static_cast<int>(pictureArea.left()) + 10,
                             static_cast<int>(pictureArea.bottom()) + 3,
                             static_cast<int>(pictureArea.width()) - 20, 8);
    EXPECT_LT(BrightShare(png, belowPicture, 150), 0.01);
    // The counts line is drawn: light letters in its label, none beside it.
    const QRect counts = view.viewRect(*scan->testsonuc).toRect();
    EXPECT_GT(BrightShare(png, counts, 200), 0.02);
    EXPECT_LT(BrightShare(png, counts, 200), 0.5);
    EXPECT_TRUE(f.log.contains("Shell: screenshot"));
}

TEST(ScanShell, WithoutACameraTheScreenStaysOnThePreviewUntilTheTimeIsUp) {
    ResetMyData(Settings{});
    SceneRegistry registry;
    scan::RegisterScanScene(registry, nullptr);
    ShellOptions options;
    options.seconds = 0.2;
    ShellFixture f(std::move(registry), options);
    f.frames(100);
    EXPECT_EQ(f.exitCode, kShellOk);
    EXPECT_NEAR(f.shell->frameSeconds(), 0.2, 1.0 / 60);
    EXPECT_TRUE(f.log.contains("no camera source"));
}

}  // namespace
}  // namespace zenvor::desktop::testing
