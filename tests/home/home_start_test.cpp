// The home screen's start: device identifier, the place pickers, the first update.
#include "home/home_fixture.h"

namespace zenvor::testing {
namespace {

// Adds nothing to the fixture: each test stores a place itself, or leaves it out, before the scene
// starts.
class HomeStart : public HomeFixture {};

TEST_F(HomeStart, FirstLaunchFixesTheIdentifierStartsTheUpdateAndGivesWayToTheProvincePicker) {
    // Set before the start, so the update's request stays unanswered and is still in flight when
    // the screen gives way.
    http.holdCalls = true;
    host.start("menu");
    const std::string uid = host.preferences.values.at("uid");
    EXPECT_TRUE(uid.ends_with("-ABCDEF-123456")) << uid;
    EXPECT_EQ(uid, host.preferences.values.at("ID4"));
    EXPECT_EQ(mydata().uid, uid);
    EXPECT_TRUE(host.log.contains("uid:" + uid));
    EXPECT_FALSE(mydata().ilkGuncelle);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, "http://rapor.test/vantrel/optik.php");
    // The pickers' request took effect at the end of the start frame; the update ended with the screen.
    EXPECT_EQ(Current(), "iller");

    // Back on the home screen in the same run: no second automatic update, same identifier.
    StorePlace();
    // Loaded through the running engine, so mydata keeps its state; ilkGuncelle is already false
    // and the request count stays at 1.
    host.engine().loadScene("menu");
    host.runner().frames(2);
    EXPECT_EQ(Current(), "menu");
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(host.preferences.values.at("uid"), uid);
    EXPECT_TRUE(host.scene<home::anasayfa>().menuAnasayfa->shown());
    EXPECT_FALSE(host.scene<home::anasayfa>().menuGuncelle->shown());
}

TEST_F(HomeStart, TheFirstUpdateShowsOnlyTheUpdatePanelAndEndsOnTheHomePanel) {
    StorePlace();
    // Queued before Open, because the scene's start is what sends the update's request.
    http.reply(FakeHttpClient::ok("<data><tarih>eski</tarih><testler/></data>"));
    auto& screen = Open();
    EXPECT_TRUE(screen.menuGuncelle->shown());
    for (Group* panel : {screen.menuAnasayfa, screen.menuIletisim, screen.menuCikis, screen.menuNasil})
        EXPECT_FALSE(panel->shown()) << panel->name();
    // The update runs as a routine over several frames. The assert stops the test at the bound of
    // 120, so the text and panels below are read only once it has ended.
    ASSERT_TRUE(host.runner().until([&] { return screen.routines().running() == 0; }, 120));
    EXPECT_EQ(screen.guncelle->txtguncel->text, "Uygulama güncel.");
    EXPECT_TRUE(screen.menuAnasayfa->shown());
    EXPECT_FALSE(screen.guncelle->busy());
}

TEST_F(HomeStart, AStoredUidIsUsedUnchanged) {
    StorePlace();
    host.preferences.set("uid", "ogr-4711");
    Open();
    EXPECT_EQ(mydata().uid, "ogr-4711");
    EXPECT_EQ(host.preferences.values.at("uid"), "ogr-4711");
    EXPECT_FALSE(host.preferences.has("ID4"));  // no identifier was generated
}

TEST_F(HomeStart, TheStoredPlacesChooseTheNextScene) {
    struct Row {
        const char* il;
        const char* ilce;
        const char* expected;
    };
    for (const Row& row : {Row{nullptr, nullptr, "iller"}, Row{"1", nullptr, "ilceler"}, Row{"6", "1231", "menu"}}) {
        // The place lives in the preferences and is mirrored in mydata, so both are emptied;
        // otherwise a row would start with the values of the row before.
        ResetMyData(Settings{});
        host.preferences.values.clear();
        if (row.il) host.preferences.set("il", row.il);
        if (row.ilce) host.preferences.set("ilce", row.ilce);
        host.start("menu");
        EXPECT_EQ(Current(), row.expected) << "il " << (row.il ? row.il : "-");
        // A place that was never stored reads as "0", not as an empty string: the second row gives
        // il "1" and ilce "0", and so leads to the district picker.
        EXPECT_EQ(mydata().il, row.il ? row.il : "0");
        EXPECT_EQ(mydata().ilce, row.ilce ? row.ilce : "0");
    }
}

}  // namespace
}  // namespace zenvor::testing
