// The browser shell: the tree the page draws, the way back from the page's element
// ids to widgets, and the input calls, which must do what the desktop's scene view
// does and nothing for a stale scene, a hidden control or an id of another kind.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "page_calls.h"
#include "platform/browser/browser_shell.h"
#include "platform/browser/scene_tree.h"
#include "test_services.h"

namespace {

using namespace zenvor;
using namespace zenvor::browser;
using nlohmann::json;

// A scene built in code: a button, a switch, a text input, a slider, a scroll view
// with rows, and a hidden panel with a button of its own.
class ControlsScene final : public Scene {
public:
    explicit ControlsScene(const Services& s) : Scene(s) {
        auto& root = widgets();
        auto& ok = root.add(std::make_unique<Button>("ok"));  // id "0"
        ok.place = {100, 100, 200, 80};
        ok.onPress = "Ok";
        auto& off = root.add(std::make_unique<Button>("off"));  // id "1"
        off.onPress = "Ok";
        off.interactable = false;
        auto& sw = root.add(std::make_unique<Toggle>("sw"));  // id "2"
        sw.onChange = "Changed";
        auto& name = root.add(std::make_unique<TextInput>("name"));  // id "3"
        name.onChange = "Changed";
        auto& level = root.add(std::make_unique<Slider>("level"));  // id "4"
        level.min = 0;
        level.max = 10;
        level.onChange = "Changed";
        auto& list = root.add(std::make_unique<ScrollView>("list"));  // id "5"
        list.place = {0, 0, 500, 400};
        auto& row = list.add(std::make_unique<Group>("row"));
        row.place = {0, 0, 500, 1000};
        auto& panel = root.add(std::make_unique<Group>("panel"));  // id "6"
        panel.hide();
        auto& inner = panel.add(std::make_unique<Button>("inner"));  // id "6/0"
        inner.onPress = "Ok";
        auto& broken = root.add(std::make_unique<Button>("broken"));  // id "7"
        broken.onPress = "Throw";
        handle("Ok", [this] { ++presses; });
        handle("Changed", [this] { ++changes; });
        handle("Throw", [] { throw std::runtime_error("the handler failed"); });
    }
    int presses = 0;
    int changes = 0;
};

struct ShellFixture {
    explicit ShellFixture(const std::string& name) : host(name) {
        SceneRegistry registry;
        registry.add<ControlsScene>("menu");
        BrowserShell::Options options;
        options.dataFolder = host.dataFolder;
        shell = std::make_unique<BrowserShell>(host.services(), std::move(registry), options);
        shell->frame(0.016);
    }
    ControlsScene& scene() { return *shell->engine().currentScene<ControlsScene>(); }
    int serial() { return json::parse(shell->tree()).at("sceneSerial").get<int>(); }
    wasm_test::TestServices host;
    std::unique_ptr<BrowserShell> shell;
};

TEST(SceneTree, WidgetsCarryIdsPlacesAndFlags) {
    Group root("");
    auto& a = root.add(std::make_unique<Label>("a"));
    a.place = {100, 50, 40, 20};
    a.pivot = {0.5, 0.5};
    a.text = "Merhaba";
    a.color = std::array<double, 4>{0, 0, 0, 1};
    auto& gone = root.add(std::make_unique<Label>("gone"));
    gone.active = false;
    auto& panel = root.add(std::make_unique<Group>("panel"));
    panel.opacity = 0;
    panel.add(std::make_unique<Button>("b"));
    std::vector<TreePicture> pictures;
    const json tree = SceneTreeJson({.scene = "s", .sceneSerial = 3}, root, pictures)["root"];
    ASSERT_EQ(tree["children"].size(), 2u) << "the inactive label is left out";
    const json& label = tree["children"][0];
    EXPECT_EQ(label["id"], "0");
    EXPECT_EQ(label["rect"], json::array({80.0, 40.0, 40.0, 20.0})) << "the pivot is taken off";
    EXPECT_EQ(label["text"], "Merhaba");
    EXPECT_EQ(label["color"], json::array({0.0, 0.0, 0.0, 1.0}));
    const json& group = tree["children"][1];
    EXPECT_EQ(group["id"], "2") << "ids are the real child indices";
    EXPECT_EQ(group["children"][0]["id"], "2/0");
    EXPECT_FALSE(group["children"][0]["shown"].get<bool>()) << "inside a transparent group";
    EXPECT_TRUE(group["children"][0]["touchable"].get<bool>()) << "opacity does not stop touches";
}

TEST(SceneTree, PicturesChangeSerialWhenTheirPixelsChange) {
    Group root("");
    auto& raw = root.add(std::make_unique<RawPicture>("cam"));
    raw.picture = cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30));
    std::vector<TreePicture> pictures;
    const json first = SceneTreeJson({}, root, pictures)["root"]["children"][0]["picture"];
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(first["width"], 64);
    EXPECT_EQ(SceneTreeJson({}, root, pictures)["root"]["children"][0]["picture"]["serial"], first["serial"]);
    raw.picture.setTo(cv::Scalar(11, 20, 30));
    EXPECT_NE(SceneTreeJson({}, root, pictures)["root"]["children"][0]["picture"]["serial"], first["serial"]);
    cv::Mat packed;
    ToPackedRgba(raw.picture, packed);
    ASSERT_EQ(packed.channels(), 4);
    EXPECT_EQ(packed.at<cv::Vec4b>(0, 0), cv::Vec4b(11, 20, 30, 255));
    raw.picture = cv::Mat();
    EXPECT_TRUE(SceneTreeJson({}, root, pictures)["root"]["children"][0]["picture"].is_null());
}

TEST(SceneTree, IdsResolveOnlyToWidgetsThatExist) {
    Group root("");
    auto& g = root.add(std::make_unique<Group>("g"));
    g.add(std::make_unique<Button>("b"));
    const struct { const char* id; const Widget* expected; } rows[] = {
        {"", &root}, {"0", &g}, {"0/0", g.children()[0].get()}, {"1", nullptr}, {"0/1", nullptr},
        {"x", nullptr}, {"0/", nullptr}, {"/0", nullptr}, {"-1", nullptr}, {"0//0", nullptr}, {"00", &g}};
    for (const auto& row : rows) EXPECT_EQ(WidgetById(root, row.id), row.expected) << '"' << row.id << '"';
}

TEST(BrowserShell, ControlsActAsOnTheDesktop) {
    ShellFixture f("controls");
    const int serial = f.serial();
    f.shell->tap(serial, "0");
    EXPECT_EQ(f.scene().presses, 1);
    f.shell->toggle(serial, "2", true);
    EXPECT_TRUE(f.scene().widgets().find<Toggle>("sw")->isOn);
    f.shell->text(serial, "3", "Ayşe");
    EXPECT_EQ(f.scene().widgets().find<TextInput>("name")->text, "Ayşe");
    f.shell->text(serial, "3", "Ayşe");  // no change, no handler
    f.shell->slider(serial, "4", 42);
    EXPECT_EQ(f.scene().widgets().find<Slider>("level")->value, 10) << "clamped to the slider's range";
    EXPECT_EQ(f.scene().changes, 3);
    f.shell->scroll(serial, "5", 5000);
    EXPECT_EQ(f.scene().widgets().find<ScrollView>("list")->position, 600) << "clamped to the content";
    f.shell->scroll(serial, "5", -3);
    EXPECT_EQ(f.scene().widgets().find<ScrollView>("list")->position, 0);
}

TEST(BrowserShell, InputThatMustNotActDoesNothing) {
    ShellFixture f("refused");
    const int serial = f.serial();
    const struct { const char* what; int serial; const char* id; } rows[] = {
        {"a stale scene", serial + 1, "0"}, {"a button that is not interactable", serial, "1"},
        {"a button inside a hidden panel", serial, "6/0"}, {"an id of another kind", serial, "2"},
        {"an id that names nothing", serial, "42"}};
    for (const auto& row : rows) {
        f.shell->tap(row.serial, row.id);
        EXPECT_EQ(f.scene().presses, 0) << row.what;
    }
    f.shell->toggle(serial, "0", true);  // a button is no switch
    EXPECT_EQ(f.scene().changes, 0);
}

TEST(BrowserShell, AFailingHandlerIsCountedInTheTreeAndTheSceneStays) {
    ShellFixture f("failing");
    f.shell->tap(f.serial(), "7");
    EXPECT_TRUE(f.shell->frame(0.016) & BrowserShell::kTreeChanged);
    const json tree = json::parse(f.shell->tree());
    EXPECT_EQ(tree["failures"], 1);
    EXPECT_NE(tree["failure"].get<std::string>().find("the handler failed"), std::string::npos);
    EXPECT_EQ(tree["scene"], "menu");
    EXPECT_FALSE(f.shell->frame(0.016) & BrowserShell::kTreeChanged) << "nothing changed since";
}

TEST(BrowserShell, ADataFolderThatChangedIsWrittenToTheBrowsersStorage) {
    ShellFixture f("persist");
    wasm_test::TakePageCalls();
    for (int i = 0; i < 70; ++i) f.shell->frame(0.016);
    EXPECT_TRUE(wasm_test::TakePageCalls().empty()) << "nothing written, nothing to keep";
    const auto file = f.host.dataFolder / "outbox.db";
    std::ofstream(file) << "rows";
    // The page's file times have no finer grain than a second.
    const auto second = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(file));
    std::filesystem::last_write_time(file, second);
    for (int i = 0; i < 70; ++i) f.shell->frame(0.016);
    auto calls = wasm_test::TakePageCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "persist"), 1);
    // A page rewritten in place within the same second: same size, same time.
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << "ROWS";
    std::filesystem::last_write_time(file, second);
    for (int i = 0; i < 70; ++i) f.shell->frame(0.016);
    calls = wasm_test::TakePageCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "persist"), 1) << "a change that keeps size and time";
}

}  // namespace
