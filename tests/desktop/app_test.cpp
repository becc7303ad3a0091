// The zenvor executable itself, as a user starts it, on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "scratch.h"

namespace {

namespace fs = std::filesystem;

// Runs bin/zenvor with `args` in a scratch home; its exit code.
int RunApp(const std::string& args, const fs::path& home) {
    fs::create_directories(home);
    const std::string command = "env HOME=" + home.string() + " XDG_CONFIG_HOME= XDG_STATE_HOME= " +
                                "XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen " +
                                std::string(ZENVOR_BIN_DIR) + "/zenvor " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZenvorApp, StartsOnTheScanningScreenAndSavesAScreenshotWhenTimeIsUp) {
    const fs::path home = zenvor::desktop::testing::Scratch() / "home";
    const fs::path shot = home / "shot.png";
    fs::remove(shot);
    // No camera at all: the screen shows its empty preview until the time is up.
    ASSERT_EQ(RunApp("--camera " + (home / "none.avi").string() + " --seconds 0.3 --screenshot " +
                         shot.string() + " --log " + (home / "zenvor.log").string(),
                     home),
              0);
    const QImage png(QString::fromStdString(shot.string()));
    EXPECT_EQ(png.size(), QSize(450, 800));
}

TEST(ZenvorApp, RefusesASceneThisBuildHasNot) {
    const fs::path home = zenvor::desktop::testing::Scratch() / "home";
    EXPECT_EQ(RunApp("--scene nowhere --log -", home), 2);
    EXPECT_NE(RunApp("--seconds -1", home), 0);
}

}  // namespace
