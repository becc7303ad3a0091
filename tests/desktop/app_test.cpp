// The zenvor executable itself, as a user starts it, on the offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// No display at all: the help still comes, with every scene a user may pass.
TEST(ZenvorApp, HelpNeedsNoDisplayAndListsTheSceneNames) {
    const fs::path home = zenvor::desktop::testing::Scratch() / "home";
    const fs::path out = home / "help.txt";
    fs::create_directories(home);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" +
                                home.string() + " " + std::string(ZENVOR_BIN_DIR) + "/zenvor --help > " +
                                out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    const std::string help((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* name : {"--scene", "--flow", "menu", "iller", "ilceler", "siniflar", "optikform", "hesapla",
                             "sonuc", "grafik", "raporal", "hesaplaView", "gettime", "qr_cam", "giris", "optik_oku"})
        EXPECT_NE(help.find(name), std::string::npos) << name << " missing from:\n" << help;
}

}  // namespace
