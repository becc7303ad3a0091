// The home screen's panels and routes, the mode controls, the settings, the back
// key and the camera-permission prompt.
#include "home/home_fixture.h"
#include "screens/home/back_button.h"

namespace zenvor::testing {
namespace {

class HomeMenus : public HomeFixture {
protected:
    // Runs before each test. Without a stored place the home screen would give way to a picker,
    // and no panel could be looked at.
    HomeMenus() {
        StorePlace();
        mydata().ilkGuncelle = false;  // the run's first update is not what these tests look at
    }
};

TEST_F(HomeMenus, SideMenuTogglesAndAMenuEntryShowsOnlyItsPanel) {
    auto& s = Open();
    EXPECT_FALSE(s.menuCanvas->shown());
    s.press("menuButtonClick");
    host.runner().seconds(0.5);  // its animation
    EXPECT_TRUE(s.menuCanvas->shown());
    s.press("menuButtonClick");
    // No frames run between the press and this check: shown() turns false with the press, although
    // the fade itself still takes time.
    EXPECT_FALSE(s.menuCanvas->shown());

    s.press("menuButtonClick");
    host.runner().seconds(0.5);
    s.press("MenuIletisim");
    EXPECT_TRUE(s.menuIletisim->shown());
    // The side menu is in the list too, because choosing an entry also closes it.
    for (Group* other : {s.menuAnasayfa, s.menuGuncelle, s.menuCikis, s.menuNasil, s.menuCanvas})
        EXPECT_FALSE(other->shown()) << other->name();
    s.press("MenuCikis");
    s.press("CikisHayir");
    EXPECT_TRUE(s.menuAnasayfa->shown());
    EXPECT_FALSE(s.menuCikis->shown());
    s.press("open_panel_dikey");
    EXPECT_TRUE(s.info_optik_dikey->shown());
    s.press("open_panel_dikey_close");
    EXPECT_FALSE(s.info_optik_dikey->shown());
    // The fake device only counts the request to quit, so the test goes on and can read the
    // number.
    s.press("CikisEvet");
    EXPECT_EQ(host.device.quits, 1);
}

TEST_F(HomeMenus, TheSideMenuSlidesInAndOutWithItsTouchesFollowingAtOnce) {
    auto& s = Open();
    Group& menu = *s.menuCanvas;
    // The hidden place is one width to the left of the open one: 0 - 700 = -700. The slide runs
    // between these two values.
    const double openX = 0, width = 700;  // the layout's place
    EXPECT_EQ(menu.place.x, openX - width) << "a hidden menu waits off to the left";

    s.press("menuButtonClick");
    EXPECT_TRUE(menu.blocksInput) << "takes touches from the press on";
    // Five frames end inside the slide, which is why opacity and place must lie strictly between
    // their end values. The half second further down is longer than the whole slide.
    host.runner().frames(5);
    EXPECT_GT(menu.opacity, 0);
    EXPECT_LT(menu.opacity, 1);
    EXPECT_GT(menu.place.x, openX - width);
    EXPECT_LT(menu.place.x, openX);
    host.runner().seconds(0.5);
    EXPECT_EQ(menu.opacity, 1);
    EXPECT_EQ(menu.place.x, openX);

    // A menu entry closes it the same way; the panel changes at once.
    s.press("MenuGuncelle");
    // Checked before any frame runs, together with the next two: panel, touches and shown() change
    // with the press, and only opacity and place lag behind.
    EXPECT_TRUE(s.menuGuncelle->shown());
    EXPECT_FALSE(menu.blocksInput) << "lets touches through from the press on";
    EXPECT_FALSE(menu.shown());
    host.runner().frames(5);
    EXPECT_GT(menu.opacity, 0) << "still fading";
    host.runner().seconds(0.5);
    EXPECT_EQ(menu.opacity, 0);
    EXPECT_EQ(menu.place.x, openX - width);

    // The how-to entry closes it without the animation, even half open.
    s.press("menuButtonClick");
    host.runner().frames(5);
    s.press("MenuNasil");
    // The opening slide had run five frames, so opacity was above 0; the handler must set it to 0
    // itself, as no frame runs in between. The wait that follows would reveal an opening tween
    // that was left running and raised it again.
    EXPECT_EQ(menu.opacity, 0);
    host.runner().seconds(0.5);
    EXPECT_EQ(menu.opacity, 0) << "no tween lingers";
    EXPECT_FALSE(menu.shown());
}

// A second tap closes the menu whenever it comes, also while it still slides in.
TEST_F(HomeMenus, ASecondTapOnTheMenuButtonClosesItEvenMidSlide) {
    auto& s = Open();
    Group& menu = *s.menuCanvas;
    // Five frames are still mid-slide, as the test above shows; the other counts put the second
    // tap earlier and later. Every round ends with the menu closed, so the next one starts from
    // the same state.
    for (int framesBetween : {1, 5, 14, 30}) {
        SCOPED_TRACE(std::to_string(framesBetween) + " frames between the taps");
        s.press("menuButtonClick");
        host.runner().frames(framesBetween);
        s.press("menuButtonClick");
        // The second tap has to go by whether the menu is opening, not by how far it has come:
        // after one frame it is barely visible, yet the tap must still close it.
        EXPECT_FALSE(menu.blocksInput);
        host.runner().seconds(0.5);
        EXPECT_EQ(menu.opacity, 0);
        EXPECT_FALSE(menu.shown());
    }
    // And a tap during the closing slide opens it again.
    s.press("menuButtonClick");
    host.runner().seconds(0.5);
    s.press("menuButtonClick");
    host.runner().frames(5);
    // The menu is still partly visible here but already closing, so this third tap counts as an
    // opening one.
    s.press("menuButtonClick");
    host.runner().seconds(0.5);
    EXPECT_TRUE(menu.shown());
    EXPECT_EQ(menu.opacity, 1);
}

// The back key closes what lies on top, one layer a press; on the home panel it does
// nothing, as the back key table has it.
TEST_F(HomeMenus, BackKeyClosesWhatLiesOnTopFirst) {
    struct Row {
        const char* opens;  // the handler that opens the layer
        // A pointer to member, so the table can name a panel without a screen; the loop applies it
        // to the opened one with s.*row.layer.
        Group* home::anasayfa::*layer;
    };
    const Row rows[] = {{"menuButtonClick", &home::anasayfa::menuCanvas},
                        {"open_panel_yatay", &home::anasayfa::info_optik_yatay},
                        {"open_panel_dikey", &home::anasayfa::info_optik_dikey},
                        {"MenuIletisim", &home::anasayfa::menuIletisim},
                        {"MenuNasil", &home::anasayfa::menuNasil},
                        {"MenuGuncelle", &home::anasayfa::menuGuncelle},
                        {"MenuCikis", &home::anasayfa::menuCikis}};
    auto& s = Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.opens);
        s.press(row.opens);
        host.runner().seconds(0.5);
        // Without this assert, a layer that never opened would pass the check that the back key
        // closed it.
        ASSERT_TRUE((s.*row.layer)->shown());
        host.engine().backKey();
        host.runner().seconds(0.5);
        EXPECT_FALSE((s.*row.layer)->shown());
        // Every row ends on the home panel, which lets all rows share one screen: the next layer
        // opens from the same state.
        EXPECT_TRUE(s.menuAnasayfa->shown());
        EXPECT_EQ(Current(), "menu");
    }
    // The side menu over a panel goes first, then the panel.
    s.press("MenuIletisim");
    s.press("menuButtonClick");
    // No frame runs between this key and the next one. The side menu is still fading when the
    // second key comes, yet that key must already reach the panel below, so the choice rests on
    // blocksInput and not on opacity.
    host.engine().backKey();
    EXPECT_FALSE(s.menuCanvas->blocksInput);
    EXPECT_TRUE(s.menuIletisim->shown());
    host.engine().backKey();
    EXPECT_TRUE(s.menuAnasayfa->shown());
    host.engine().backKey();
    // A scene request takes effect at the end of a frame, so one frame must pass before an
    // unchanged scene proves that nothing was requested.
    host.runner().frames(1);
    EXPECT_EQ(Current(), "menu");
    EXPECT_EQ(host.device.quits, 0);
}

TEST_F(HomeMenus, ContactAndHowToCloseWithTheirOwnButton) {
    auto& s = Open();
    // Both closed panels are checked in each round, so a button that merely swapped one for the
    // other would fail.
    for (auto [opens, close] : {std::pair{"MenuIletisim", "iletisimKapatButton"}, std::pair{"MenuNasil", "nasilKapatButton"}}) {
        SCOPED_TRACE(opens);
        s.press(opens);
        EXPECT_TRUE(s.tap(close));
        EXPECT_TRUE(s.menuAnasayfa->shown());
        EXPECT_FALSE(s.menuIletisim->shown());
        EXPECT_FALSE(s.menuNasil->shown());
    }
}

TEST_F(HomeMenus, EveryRouteLoadsItsScene) {
    struct Row {
        const char* handler;
        bool ogrenci;  // mode before the press
        const char* scene;
    };
    // The two mode controls start from the opposite mode, so the press must work when it has to
    // change the mode. Handlers that depend on the mode have a row for each: clickqr leads to
    // YGSOptikokuma for a student and to YGSOgretmen for a teacher. Names are compared exactly, so
    // YgsOptikokuma and YGSOptikokuma are different scenes.
    const Row rows[] = {{"ogretmen", true, "YgsOptikokuma"}, {"ogrenci", false, "YgsOptikokuma"},
                        {"raporal", true, "raporal"},        {"optik_form", true, "siniflar"},
                        {"optik_oku", true, "optik_oku"},    {"ogrenci_screen", true, "ogrenciler"},
                        {"clickqr", true, "YGSOptikokuma"},  {"clickqr", false, "YGSOgretmen"},
                        {"clicktest", true, "okumadeneme"},  {"clickkitap", true, "ScrollView"},
                        {"clickHakkimizda", true, "YGShakkimizda"}, {"clickYardim", true, "yardim"},
                        {"clickAnamenu", true, "bb"},        {"onYGSClick", true, "YgsOptikokuma"},
                        {"onLYSClick", true, "LysOptikokuma"}, {"onLYSClick", false, "LysOgretmen"},
                        {"onCBGClick", true, "CBGOptikokuma"}, {"onCBGClick", false, "CBGOgretmen"},
                        {"clickBtnPuanlama", true, "Puanlama"}, {"clickBtnoptikuma", true, "bb"},
                        {"clickBtnyardimhakkimizda", true, "bb"}, {"clickBtnGeri", true, "sinavlar"},
                        {"clickBtnGeri2", true, "optikgoster"}, {"clickBtnGeri3", true, "optikgoster"},
                        {"mainmenu", true, "bb"}};
    for (const Row& row : rows) {
        // The mode is set before the screen opens, and the screen is opened anew for each row
        // because the press before it has loaded another scene.
        mydata().Ogrenci = row.ogrenci;
        Open();
        Press(row.handler);
        EXPECT_EQ(Current(), row.scene) << row.handler;
    }
}

// This build has none of the original reading, scoring or trial menus: their
// controls lead to the real screen of the same intent.
TEST_F(HomeMenus, ControlsWhoseMenuThisBuildLacksLeadToTheNearestRealScreen) {
    // The full registry is copied first, since the next line empties the host's. The new "menu"
    // entry captures that copy by value and builds the real home screen from it, while the other
    // names become plain scenes that can only be loaded.
    const SceneRegistry all = host.registry;
    host.registry = SceneRegistry{};
    host.registry.add("menu", [all](const Services& s) { return all.make("menu", s); });
    for (const char* name : {"iller", "ilceler", "giris", "hesaplaView", "gettime", "raporal", "siniflar"})
        host.registry.add<Scene>(name);
    StorePlace();
    struct Row {
        const char* handler;
        const char* scene;
    };
    // A control whose usual scene is not registered falls back: clicktest leads to okumadeneme
    // with the full registry and to gettime here. raporal is registered and so still leads to
    // itself. ogrenci_screen has neither its scene nor a substitute and stays on the menu.
    for (const Row& row : {Row{"ogrenci", "giris"}, Row{"ogretmen", "giris"}, Row{"clickqr", "giris"},
                           Row{"clickBtnPuanlama", "hesaplaView"}, Row{"clicktest", "gettime"},
                           Row{"raporal", "raporal"}, Row{"ogrenci_screen", "menu"}}) {
        Open();
        Press(row.handler);
        EXPECT_EQ(Current(), row.scene) << row.handler;
    }
}

TEST_F(HomeMenus, ModeControlsHighlightTheModeAndTheSliderSetsIt) {
    mydata().Ogrenci = false;
    auto& s = Open();
    // The mode is shown in two places, mainMenu and buttonlar. Both use the same colour for the
    // selected control but have their own plain colour, so each is checked against its own
    // constant.
    EXPECT_EQ(s.mainMenu->ogretmen.color, home::kModeSelected);
    EXPECT_EQ(s.mainMenu->ogrenci.color, home::kMainMenuPlain);
    EXPECT_EQ(s.buttonlar->ogretmen.color, home::kModeSelected);
    EXPECT_EQ(s.buttonlar->ogrenci.color, home::kModeButtonsPlain);
    // The pictures themselves are painted: "#F0598BFF" and "#00FFFF" (opaque).
    ASSERT_NE(s.buttonlar->ogretmen.picture, nullptr);
    // Each pair of hex digits is divided by 255: F0 is 240 and gives about 0.941, 59 is 89 and
    // gives about 0.349. The second colour has no alpha digits, and its alpha must come out as 1.
    EXPECT_EQ(s.buttonlar->ogretmen.picture->color,
              (std::array<double, 4>{0xF0 / 255.0, 0x59 / 255.0, 0x8B / 255.0, 1}));
    EXPECT_EQ(s.buttonlar->ogrenci.picture->color, (std::array<double, 4>{0, 1, 1, 1}));
    EXPECT_FALSE(mydata().Ogrenci);  // highlighting does not change the mode

    s.press("onOgrenciClick");
    EXPECT_TRUE(mydata().Ogrenci);
    EXPECT_EQ(s.buttonlar->ogrenci.color, home::kModeSelected);

    // The button flips the slider between its two ends, and the mode follows the new value.
    s.press("sliderButton");  // 0 -> 1: teacher
    EXPECT_EQ(s.mainMenu->modeSlider->value, 1);
    EXPECT_FALSE(mydata().Ogrenci);
    s.press("sliderButton");  // 1 -> 0: student
    EXPECT_TRUE(mydata().Ogrenci);
    // Halfway does not count as teacher: the mode was student before this change and has to stay
    // so.
    s.mainMenu->modeSlider->value = 0.5;
    s.press("sliderChanged");
    EXPECT_TRUE(mydata().Ogrenci);
}

TEST_F(HomeMenus, SettingsShowTheStateAndTheUsersFirstSliderMoveCounts) {
    auto& s = Open();
    home::settings& a = *s.ayarlar;
    EXPECT_EQ(a.volumeTxt->text, "70");
    // The slider holds a double, and the stored volume is a float. 0.7f widened to double is not
    // the double 0.7, so the comparison uses the float literal.
    EXPECT_DOUBLE_EQ(a.slVolume->value, 0.7f);
    EXPECT_TRUE(a.imgKonusma->isOn);
    EXPECT_FALSE(a.imgZil->isOn);

    // The test moves the slider itself and then calls the handler, which reads the new value: 0.42
    // becomes the text "42" and the stored volume 0.42.
    a.slVolume->value = 0.42;
    s.press("sliderChange", a.slVolume);
    EXPECT_EQ(a.volumeTxt->text, "42");
    EXPECT_FLOAT_EQ(mydata().Volume, 0.42f);

    // Beep chosen: speech goes off with it.
    a.imgZil->isOn = true;
    s.press("imgKonusmaZilButton", a.imgZil);
    EXPECT_FALSE(a.imgKonusma->isOn);
    EXPECT_TRUE(mydata().BipActive);

    // Sound off: the slider snaps back to 0.
    a.imgSessiz->isOn = false;
    s.press("imgSessizButton", a.imgSessiz);
    EXPECT_FALSE(mydata().VoiceActive);
    // With VoiceActive false the handler rejects the 0.9 and writes 0 back to all three: the
    // slider, its text and the stored volume.
    a.slVolume->value = 0.9;
    s.press("sliderChange", a.slVolume);
    EXPECT_EQ(a.slVolume->value, 0);
    EXPECT_EQ(a.volumeTxt->text, "0");
    EXPECT_EQ(mydata().Volume, 0);
}

TEST_F(HomeMenus, BookMenuOpensThePublishersWebSite) {
    Open();
    Press("clickYardimaGit");
    Press("clickAriyayin");
    EXPECT_EQ(host.device.openedUrls, (std::vector<std::string>{"https://yayinevi.test/", "https://yayinevi.test/"}));
}

// BackKeyTarget needs no screen: scene and mode decide, and the last argument is what
// YgsOptikokuma leads back to. An empty optional means that the key loads nothing. The mode
// matters for scoring: from YgsPuanlama a student returns to YgsOptikokuma, a teacher to
// YgsSinavlar.
TEST(BackKey, LeadsByTheLoadedSceneAndTheMode) {
    struct Row {
        const char* scene;
        bool ogrenci;
        std::optional<std::string> target;
    };
    const Row rows[] = {{"YgsOptikokuma", true, "ilk"},          {"YgsSinavlar", true, "YgsOptikokuma"},
                        {"kttSinavlar", false, "YgsOptikokuma"}, {"YgsOptikgoster", true, "YgsOptikokuma"},
                        {"YgsPuanlama", true, "YgsOptikokuma"},  {"YgsPuanlama", false, "YgsSinavlar"},
                        {"kttPuanlama", true, "YgsOptikokuma"},  {"kttPuanlama", false, "kttSinavlar"},
                        {"YgsTestSonucu", false, "YgsPuanlama"}, {"kulturmain", true, std::nullopt},
                        {"menu", true, std::nullopt}};
    for (const Row& row : rows)
        EXPECT_EQ(home::BackKeyTarget(row.scene, row.ogrenci, "ilk"), row.target) << row.scene;
}

TEST_F(HomeMenus, BackKeyHeldOnTheResultLoadsScoringOnEveryFrameAndDoesNothingOnHome) {
    std::vector<std::string> loads;
    // Built by hand with a callback that collects the requested scenes, so repeated calls can be
    // counted without a scene change in between. The key keeps no memory of an earlier request:
    // two calls give two loads.
    home::backButton key("YgsTestSonucu", "menu", [&](std::string s) { loads.push_back(std::move(s)); });
    key.onBackKey();
    key.onBackKey();
    EXPECT_EQ(loads, (std::vector<std::string>{"YgsPuanlama", "YgsPuanlama"}));

    Open();
    host.engine().backKey();
    host.runner().frames(1);
    EXPECT_EQ(Current(), "menu");
}

TEST_F(HomeMenus, AMissingCameraPermissionKeepsAnOpenDialogUntilGranted) {
    // Set before the screen opens, because the first request goes out during its start; the count
    // is already 1 when Open returns.
    permission->isGranted = false;
    auto& s = Open();
    EXPECT_EQ(permission->requests, 1);
    ASSERT_TRUE(s.kameraIzni->dialog && s.kameraIzni->dialog->rationale);
    auto& view = s.widget<Group>("PermissionsRationaleDialog");
    EXPECT_TRUE(view.active);
    // Measured from the middle of a 1080 by 1920 screen: 540 - 150 = 390 across and 960 - 50 = 910
    // down.
    EXPECT_EQ(view.place.x, 1080 / 2 - 150);
    EXPECT_EQ(view.place.y, 1920 / 2 - 50);

    // Declining must not ask the system again, so the count stays at 1; accepting raises it to 2
    // and hides the view at once, before a frame runs.
    s.press("PermissionHayir");
    EXPECT_EQ(permission->requests, 1);
    s.press("PermissionEvet");
    EXPECT_EQ(permission->requests, 2);
    EXPECT_FALSE(view.active);
    host.runner().frames(1);  // still missing: a new open dialog
    EXPECT_TRUE(s.kameraIzni->dialog->rationale->windowOpen);
    EXPECT_TRUE(view.active);

    permission->isGranted = true;
    // The permission is looked at again on each frame, so the grant is noticed without another
    // press, and both the dialog and its view go away.
    host.runner().frames(1);
    EXPECT_FALSE(s.kameraIzni->dialog.has_value());
    EXPECT_FALSE(view.active);
}

TEST_F(HomeMenus, AGrantedPermissionShowsNoDialog) {
    auto& s = Open();
    // The fixture's permission is left as it is, granted, so the start has nothing to ask for.
    EXPECT_EQ(permission->requests, 0);
    EXPECT_FALSE(s.kameraIzni->dialog.has_value());
    EXPECT_FALSE(s.widget<Group>("PermissionsRationaleDialog").active);
}

}  // namespace
}  // namespace zenvor::testing
