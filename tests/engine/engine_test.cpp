// Scenes and frames: loading by name, start and update, the end-of-frame switch.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"

namespace zenvor {
namespace {

// These tests drive the engine through a headless host and check the order and survival of its
// calls. A recording scene adds a line to one shared list when it is made, started, updated, sent
// the back key or destroyed, and the tests compare that list with the expected order. A second
// kind of scene throws from one chosen call, to show that the engine logs the failure and keeps
// the scene. The host's start already runs the first frame, so frame counts in the tests come on
// top of that one.
struct Events {
    std::vector<std::string> lines;
};

// Writes every engine call into a shared list.
class RecordingScene : public Scene {
public:
    // Events is held by reference and has to outlive the scene, because the destructor still
    // writes to it.
    RecordingScene(const Services& s, std::string name, Events& events)
        : Scene(s), name_(std::move(name)), events_(events) {
        events_.lines.push_back(name_ + " made");
        // The handler reads next when it is pressed, not when it is registered, so a test can set
        // the target after the scene is made.
        handle("Go", [this] { loadScene(next); });
    }
    ~RecordingScene() override { events_.lines.push_back(name_ + " destroyed"); }
    void start() override { events_.lines.push_back(name_ + " start"); }
    void update(double dt) override {
        // The cast cuts off the fraction: a frame of 1/60 s is 16.67 ms and is written as 16.
        events_.lines.push_back(name_ + " update " + std::to_string(static_cast<int>(dt * 1000)));
        if (switchInUpdate) {
            // Cleared before the request, so the scene asks once however many frames follow; a
            // target that cannot be loaded would otherwise be asked for again in the next update.
            switchInUpdate = false;
            loadScene(next);
            // Written after loadScene returns: the line shows that the call merely notes the
            // request and that this scene is still alive to finish its update.
            events_.lines.push_back(name_ + " asked for " + next);
        }
    }
    void onBackKey() override { events_.lines.push_back(name_ + " back"); }
    std::string next;
    bool switchInUpdate = false;

private:
    std::string name_;
    Events& events_;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"menu", "optik_oku"})
            host.registry.add(name, [this, name](const Services& s) {
                // Runs anew for every load of the name, so reloading a scene gives a fresh object
                // that writes to the same list.
                return std::make_unique<RecordingScene>(s, name, events);
            });
    }
    // Looks the scene up at the time of the call. A reference kept across a switch would point to
    // a destroyed scene, so call this again after the frames have run.
    RecordingScene& current() { return host.scene<RecordingScene>(); }
    Events events;  // outlives the scenes that write to it
    // Must stay declared after events: members are destroyed in reverse order, so the host and its
    // scene go first while the list can still take the "destroyed" line.
    HeadlessHost host;
};

TEST_F(EngineTest, StartRunsOnceThenUpdateEveryFrameWithTheFrameDuration) {
    host.start("menu");
    host.runner().frames(2);
    // Three updates for frames(2): the first belongs to the frame that host.start runs itself,
    // right after the scene's start.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"menu made", "menu start", "menu update 16",
                                                      "menu update 16", "menu update 16"}));
}

TEST_F(EngineTest, LoadSceneTakesEffectAtTheEndOfTheFrame) {
    host.start("menu");
    current().next = "optik_oku";
    current().switchInUpdate = true;
    events.lines.clear();
    host.runner().frames(1);
    // The old scene finished its frame, went, and only then the new one was made.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"menu update 16", "menu asked for optik_oku",
                                                      "menu destroyed", "optik_oku made"}));
    EXPECT_EQ(host.engine().currentSceneName(), "optik_oku");
    events.lines.clear();
    host.runner().frames(1);
    // The new scene was made at the end of the previous frame, but its start waits for its own
    // first frame, where it comes just before the first update.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"optik_oku start", "optik_oku update 16"}));
}

TEST_F(EngineTest, HandlerCanLoadTheSameSceneAgainAsAFreshInstance) {
    host.start("optik_oku");
    Scene* before = host.engine().currentScene();
    current().next = "optik_oku";
    host.engine().currentScene()->press("Go");
    EXPECT_EQ(host.engine().currentScene(), before);  // not before the frame ends
    events.lines.clear();
    host.runner().frames(1);
    // The request was made between frames, and the old scene gets no further update: the first
    // line of the next frame is its destruction. From here on, before is a dangling pointer and
    // must not be used.
    EXPECT_EQ(events.lines.front(), "optik_oku destroyed");
    EXPECT_EQ(events.lines[1], "optik_oku made");
}

TEST_F(EngineTest, TheEveryFrameWorkRunsOnEveryScreenAndItsFailureIsLoggedNotFatal) {
    int runs = 0;
    host.everyFrame = [&runs] {
        // Run 1 happens in host.start, so run 2 is the frame in which the menu asks for the
        // switch. The failure must therefore not hold up the scene change either.
        if (++runs == 2) throw std::runtime_error("disk full");
    };
    host.start("menu");
    current().next = "optik_oku";
    current().switchInUpdate = true;
    host.runner().frames(3);
    EXPECT_EQ(runs, 4);  // across the switch, and on after the failure
    EXPECT_EQ(host.engine().currentSceneName(), "optik_oku");
    EXPECT_EQ(host.engine().failures(), 1);
    EXPECT_EQ(host.engine().lastFailure(), "Engine: the every-frame work failed: disk full");
}

TEST_F(EngineTest, UnknownSceneNameIsLoggedAndTheCurrentSceneStays) {
    host.start("menu");
    Scene* before = host.engine().currentScene();
    current().next = "no_such_scene";
    current().switchInUpdate = true;
    host.runner().frames(3);
    EXPECT_EQ(host.engine().currentScene(), before);
    EXPECT_EQ(host.engine().currentSceneName(), "menu");
    ASSERT_TRUE(host.log.contains("no_such_scene"));
    EXPECT_TRUE(host.log.lines.back().error);
}

TEST_F(EngineTest, BackKeyGoesToTheCurrentScene) {
    host.start("menu");
    host.engine().backKey();
    EXPECT_EQ(events.lines.back(), "menu back");
}

TEST_F(EngineTest, PressOfAnUnknownHandlerIsAProgrammingError) {
    host.start("menu");
    // A press made directly on the scene lets the exception out; the engine's own press, tested
    // further down, turns the same mistake into a log line and a false result.
    EXPECT_THROW(host.engine().currentScene()->press("NoSuchHandler"), std::out_of_range);
}

// A scene that throws from the call it is told to.
class ThrowingScene : public Scene {
public:
    ThrowingScene(const Services& s, std::string where) : Scene(s), where_(std::move(where)) {
        handle("Boom", [this] { fail("handler"); });
        handle("Fine", [this] { ++fine; });
    }
    void start() override { fail("start"); }
    void update(double) override { fail("update"); }
    void onBackKey() override { fail("back"); }
    int fine = 0;

private:
    void fail(const char* call) {
        // Compares text, not pointers, since where_ is a std::string. The calls that were not
        // chosen return normally, so each case has a single source of failure.
        if (where_ == call) throw std::runtime_error(std::string("broken in ") + call);
    }
    std::string where_;
};

TEST(EngineSurvival, AnExceptionFromAnyScreenCallIsLoggedAndTheSceneStays) {
    struct Case {
        const char* where;
        const char* logged;  // what the log line names
    };
    for (const Case& c : {Case{"start", "scene \"kaput\": start failed: broken in start"},
                          Case{"update", "scene \"kaput\": update failed: broken in update"},
                          Case{"handler", "scene \"kaput\": handler \"Boom\" failed: broken in handler"},
                          Case{"back", "scene \"kaput\": the back key failed: broken in back"}}) {
        // A new host for each case, so that log lines and failure counts do not carry over from
        // the one before.
        HeadlessHost host;
        host.registry.add("kaput", [&c](const Services& s) {
            return std::make_unique<ThrowingScene>(s, c.where);
        });
        host.start("kaput");
        Scene* scene = host.engine().currentScene();
        host.engine().press("Boom");
        host.engine().backKey();
        host.runner().frames(3);
        EXPECT_EQ(host.engine().currentScene(), scene) << c.where;
        EXPECT_TRUE(host.log.contains(c.logged)) << c.where;
        // At least one rather than exactly one: in the "update" case the exception comes again
        // whenever a frame calls update.
        EXPECT_GE(host.engine().failures(), 1) << c.where;
        // The scene must still be usable after its failure, not just present: another handler
        // runs, and press reports its success.
        EXPECT_TRUE(host.engine().press("Fine")) << c.where;
        EXPECT_EQ(host.scene<ThrowingScene>().fine, 1) << c.where;
    }
}

TEST_F(EngineTest, PressThroughTheEngineOfAnUnknownHandlerIsLoggedNotThrown) {
    host.start("menu");
    EXPECT_FALSE(host.engine().press("NoSuchHandler"));
    EXPECT_TRUE(host.log.contains("handler \"NoSuchHandler\" failed"));
}

}  // namespace
}  // namespace zenvor
