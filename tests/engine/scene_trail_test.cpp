// The trail of scenes the back key retraces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/scene_trail.h"
#include "platform/headless/headless_host.h"

namespace zenvor {
namespace {

// The trail is tested twice: alone, by feeding it a list of moves, and through the engine, by
// pressing the back key in real scenes. Moving on adds the scene being left, while moving to a
// scene already on the trail cuts the trail back to just before it. That keeps the trail from
// growing on round trips.
struct TrailCase {
    const char* name;
    std::vector<std::string> visits;  // the scenes loaded in turn, the first from none
    std::vector<std::string> trail;   // what lies behind the last one
};

TEST(SceneTrail, RetracesTheRoadAndNeverPilesUpARoundTrip) {
    // In the round trip, reaching optik_oku leaves menu, giris, qr_cam behind. The move to giris
    // cuts this to menu, and going on to qr_cam adds giris, which gives menu, giris.
    const TrailCase cases[] = {
        {"first scene", {"menu"}, {}},
        {"a road", {"menu", "siniflar", "kitaplar"}, {"menu", "siniflar"}},
        {"back by a button", {"menu", "siniflar", "kitaplar", "siniflar"}, {"menu"}},
        {"home again", {"menu", "giris", "qr_cam", "optik_oku", "menu"}, {}},
        {"round trip through the web pages",
         {"menu", "giris", "qr_cam", "optik_oku", "giris", "qr_cam"},
         {"menu", "giris"}},
        {"a scene started afresh", {"menu", "optik_oku", "optik_oku"}, {"menu"}},
        {"charts from two places", {"menu", "hesaplaView", "grafik", "sonuc"}, {"menu", "hesaplaView", "grafik"}},
    };
    for (const TrailCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTrail trail;
        std::string current;
        for (const std::string& next : c.visits) {
            // On the first move current is still empty, which stands for no scene and must leave
            // nothing on the trail.
            trail.moved(current, next);
            current = next;
        }
        EXPECT_EQ(trail.scenes(), c.trail);
        if (c.trail.empty())
            EXPECT_FALSE(trail.cameFrom());
        else
            EXPECT_EQ(trail.cameFrom(), c.trail.back());
    }
}

class Backable final : public Scene {
public:
    using Scene::Scene;
    void onBackKey() override { wentBack = goBack(); }
    void go(std::string name) { loadScene(std::move(name)); }
    // Starts as true, so the false checked at the end can only have been written by onBackKey.
    bool wentBack = true;
};

TEST(SceneTrail, TheBackKeyOfAScreenLoadsTheOneTheUserCameFrom) {
    HeadlessHost host;
    for (const char* name : {"a", "b", "c"}) host.registry.add<Backable>(name);
    host.start("a");
    host.scene<Backable>().go("b");
    // The switch takes place in this frame, so the next line has to fetch the scene again.
    host.runner().frames(1);
    host.scene<Backable>().go("c");
    host.runner().frames(1);
    ASSERT_EQ(host.engine().currentSceneName(), "c");
    // Going back must also shorten the trail: if leaving c for b added c, the second press would
    // return to c instead of reaching a.
    for (const char* expected : {"b", "a"}) {
        host.engine().backKey();
        host.runner().frames(1);
        EXPECT_EQ(host.engine().currentSceneName(), expected);
    }
    host.engine().backKey();
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "a");
    EXPECT_FALSE(host.scene<Backable>().wentBack) << "the first scene has nowhere to go back to";
}

}  // namespace
}  // namespace zenvor
