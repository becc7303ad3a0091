// Where the assets folder is found: the variable, an install, the build tree; and
// that layouts, pictures and the packaged database are all looked up in it.
#include "platform/engine/assets.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zenvor {
namespace {

namespace fs = std::filesystem;

TEST(LocateAssets, TheVariableThenAnInstallThenTheBuildTree) {
    test::TempDir dir;
    // An install: <prefix>/bin/zenvor and <prefix>/share/zenvor/assets/scenes.
    fs::create_directories(dir / "usr/bin");
    fs::create_directories(dir / "usr/share/zenvor/assets/scenes");
    // A program whose share/zenvor/assets has no layouts is no install.
    fs::create_directories(dir / "half/bin");
    fs::create_directories(dir / "half/share/zenvor/assets");
    const fs::path build = dir / "build/assets";
    struct Row {
        const char* what;
        std::optional<std::string> variable;
        fs::path executable;
        fs::path expected;
    };
    const Row rows[] = {
        {"the variable wins", "/opt/zenvor/assets", dir / "usr/bin/zenvor", "/opt/zenvor/assets"},
        {"an empty variable counts as none", "", dir / "usr/bin/zenvor", dir / "usr/share/zenvor/assets"},
        {"an installed program", std::nullopt, dir / "usr/bin/zenvor", dir / "usr/share/zenvor/assets"},
        {"assets without layouts", std::nullopt, dir / "half/bin/zenvor", build},
        {"a program in the build tree", std::nullopt, dir / "build/bin/zenvor", build},
        {"a program that cannot tell where it is", std::nullopt, fs::path(), build},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocateAssets({row.variable, row.executable, build}), row.expected) << row.what;
}

TEST(Assets, LayoutsPicturesAndTheDatabaseComeFromTheOneFolder) {
    const Assets assets(fs::path("/opt/zenvor/assets"));
    EXPECT_EQ(assets.sceneLayout("menu"), "/opt/zenvor/assets/scenes/menu.json");
    EXPECT_EQ(assets.image("UI/dogru"), "/opt/zenvor/assets/images/UI/dogru.png");
    EXPECT_EQ(assets.databaseFolder(), "/opt/zenvor/assets");
}

TEST(Assets, ThisBuildTreeHoldsAllThree) {
    // Tests run from the build tree, as a developer does.
    if (std::getenv("ZENVOR_ASSETS") != nullptr) GTEST_SKIP() << "ZENVOR_ASSETS names another folder";
    const Assets assets;
    EXPECT_TRUE(fs::exists(assets.sceneLayout("optik_oku"))) << assets.folder();
    EXPECT_TRUE(fs::exists(assets.image("UI/dogru"))) << assets.folder();
    EXPECT_TRUE(fs::exists(assets.databaseFolder() / "optikus2")) << assets.folder();
}

}  // namespace
}  // namespace zenvor
