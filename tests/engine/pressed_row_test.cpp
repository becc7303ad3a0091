// A button inside a list row tells its handler which row it is in.
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine/widgets.h"
#include "platform/headless/headless_host.h"

namespace zenvor {
namespace {

// A scene with a three-row list and a button outside it records which row the engine names when a
// handler runs. The layout is written to a temporary assets folder, which the host must know
// before the scene is made, because the scene's constructor loads it. Both buttons share the
// handler "pick", so a difference in the recorded rows can come only from where the press was
// made.
const char* kListLayout = R"({
  "scene": "rows",
  "widgets": [
    {"type": "button", "name": "refresh", "onPress": "pick"},
    {"type": "listGrid", "name": "grid", "children": [
      {"type": "group", "name": "Item", "children": [
        {"type": "button", "name": "pick", "onPress": "pick"}
      ]}
    ]}
  ]
})";

class RowsScene : public Scene {
public:
    explicit RowsScene(const Services& s) : Scene(s) {
        useLayout("rows");
        // Rows count from 0, so the paths run from grid/0/pick to grid/2/pick.
        widget<ListGrid>("grid").setRows(3);
        handle("pick", [this] { picked.push_back(pressedRow()); });
    }
    std::vector<std::optional<int>> picked;
};

TEST(PressedRow, ARowsButtonNamesItsRowAndOtherPressesNone) {
    const auto assets = std::filesystem::temp_directory_path() /
                        ("zenvor-rows-" + std::to_string(::getpid()));
    std::filesystem::create_directories(assets / "scenes");
    // The unnamed stream closes at the end of this statement, so the layout is completely on disk
    // before the scene reads it.
    std::ofstream(assets / "scenes" / "rows.json") << kListLayout;

    HeadlessHost host;
    host.assets = assets;
    host.registry.add<RowsScene>("rows");
    host.start("rows");
    auto& scene = host.scene<RowsScene>();

    EXPECT_TRUE(scene.tap("grid/2/pick"));
    EXPECT_TRUE(scene.tap("grid/0/pick"));
    EXPECT_TRUE(scene.tap("refresh"));
    // Calls the handler by name with no widget behind it, hence the second nullopt.
    scene.press("pick");
    EXPECT_EQ(scene.picked, (std::vector<std::optional<int>>{2, 0, std::nullopt, std::nullopt}));
    EXPECT_EQ(scene.pressedWidget(), nullptr) << "only while a handler runs";
    std::filesystem::remove_all(assets);
}

}  // namespace
}  // namespace zenvor
