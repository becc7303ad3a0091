// Tweens: the eased poses between two ends, and a group moved by one frame by frame.
#include "platform/engine/tween.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/headless/headless_host.h"

namespace zenvor {
namespace {

// Checks the tween's arithmetic on its own, then lets a scene animate a real group frame by frame.
// A pose holds opacity, x and y, and all three follow one eased curve that is flat at both ends
// and clamped outside the duration. The frame tests write a one-group layout to a temporary
// folder, then check that the group ends exactly at its target, that a newer tween replaces an
// older one, and that stopping leaves the group where it is.
TEST(Tween, PosesRunGentlyFromOneEndToTheOther) {
    const Tween tween({0, -700, 10}, {1, 0, 10}, 0.5);
    struct Row { double elapsed; GroupPose pose; };
    // The rows fit a share of 3t² - 2t³ of the way. At 0.125 of 0.5 s, t is 0.25 and the share is
    // 0.1875 - 0.03125 = 0.15625, so x is -700 + 700 * 0.15625 = -590.625.
    const Row rows[] = {
        {-1, {0, -700, 10}},         // before the start
        {0, {0, -700, 10}},
        {0.125, {0.15625, -590.625, 10}},  // a quarter of the time, under a quarter of the way
        {0.25, {0.5, -350, 10}},     // half the time, half the way
        {0.375, {0.84375, -109.375, 10}},
        {0.5, {1, 0, 10}},
        {2, {1, 0, 10}},             // after the end
    };
    for (const Row& row : rows) {
        const GroupPose p = tween.at(row.elapsed);
        EXPECT_NEAR(p.opacity, row.pose.opacity, 1e-12) << row.elapsed;
        EXPECT_NEAR(p.x, row.pose.x, 1e-9) << row.elapsed;
        EXPECT_NEAR(p.y, row.pose.y, 1e-9) << row.elapsed;
    }
    // With a duration of zero, elapsed over duration would be 0/0, so this case needs an answer of
    // its own: the end pose.
    EXPECT_EQ(Tween({0, 0, 0}, {1, 5, 6}, 0).at(0), (GroupPose{1, 5, 6})) << "no time: straight to the end";
}

const char* kPanelLayout = R"({"scene": "panel", "widgets": [
    {"type": "group", "name": "panel", "place": [0, 0, 700, 1920], "opacity": 0}]})";

class PanelScene : public Scene {
public:
    // The layout is loaded in the constructor, so panel() can be used as soon as host.start
    // returns.
    explicit PanelScene(const Services& services) : Scene(services) { useLayout("panel"); }
    Group& panel() { return widget<Group>("panel"); }
};

class Animating : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        assets = std::filesystem::temp_directory_path() / ("zenvor-tween-" + std::to_string(::getpid()));
        std::filesystem::create_directories(assets / "scenes");
        std::ofstream(assets / "scenes" / "panel.json") << kPanelLayout;
        host.assets = assets;
        host.registry.add<PanelScene>("panel");
        host.start("panel");
    }
    void TearDown() override { std::filesystem::remove_all(assets); }
    PanelScene& scene() { return host.scene<PanelScene>(); }
    std::filesystem::path assets;
    HeadlessHost host;  // 60 frames a second
};

TEST_F(Animating, AGroupMovesEachFrameAndEndsExactlyAtItsPose) {
    Group& panel = scene().panel();
    scene().animate(panel, {1, 100, 50}, 0.25);
    EXPECT_EQ(PoseOf(panel), (GroupPose{0, 0, 0})) << "the first pose is the start";
    std::vector<double> opacities;
    // The tween takes 15 frames at 60 a second. Entry 13 is the 14th frame, at about 0.233 s, and
    // the last five frames must hold the end pose, so the values may repeat but not fall.
    for (int i = 0; i < 20; ++i) {
        host.runner().frames(1);
        opacities.push_back(panel.opacity);
    }
    for (size_t i = 1; i < opacities.size(); ++i) EXPECT_GE(opacities[i], opacities[i - 1]) << i;
    EXPECT_GT(opacities[0], 0);
    EXPECT_LT(opacities[0], 0.1) << "gently at first";
    EXPECT_LT(opacities[13], 1) << "still on its way before 0.25 s";
    EXPECT_EQ(PoseOf(panel), (GroupPose{1, 100, 50}));
    // Changed by hand after the end: a tween that was still active would pull the opacity back to
    // 1.
    panel.opacity = 0.5;
    host.runner().frames(3);
    EXPECT_EQ(panel.opacity, 0.5) << "a finished tween touches nothing";
}

TEST_F(Animating, ANewTweenOfTheGroupTakesOverFromWhereTheOldOneLeftIt) {
    Group& panel = scene().panel();
    scene().animate(panel, {1, 0, 0}, 1);
    host.runner().seconds(0.5);
    const double halfway = panel.opacity;
    ASSERT_GT(halfway, 0.3);
    ASSERT_LT(halfway, 0.7);
    scene().animate(panel, {0, -700, 0}, 0.5);
    // One frame of the new 0.5 s tween moves the opacity by less than 0.01. A restart from 0 or
    // from 1 would break one of the two bounds below.
    host.runner().frames(1);
    EXPECT_LT(panel.opacity, halfway) << "on its way back, without a jump to either end";
    EXPECT_GT(panel.opacity, halfway - 0.1);
    // More than 1.1 s have now passed since the first tween began, so it would have reached its
    // own end and left the opacity at 1 if it were still running.
    host.runner().seconds(0.6);
    EXPECT_EQ(PoseOf(panel), (GroupPose{0, -700, 0})) << "the first tween no longer pulls";

    scene().animate(panel, {1, 0, 0}, 1);
    host.runner().frames(5);
    const GroupPose stopped = PoseOf(panel);
    // Stopping must keep the pose reached so far, neither jumping to the target nor going back to
    // the start.
    scene().stopAnimating(panel);
    host.runner().frames(5);
    EXPECT_EQ(PoseOf(panel), stopped);
}

}  // namespace
}  // namespace zenvor
