// The province and district pickers over a test catalogue with Adana (1: Aladağ,
// Ceyhan), Ankara (6: Çankaya) and İstanbul (34: no districts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "platform/headless/headless_host.h"
#include "screens/places/place_pickers.h"
#include "state/mydata.h"

namespace zenvor::testing {
namespace {

using places::ilceler;
using places::iller;

// Each test gets a new catalogue and a new host, but mydata() is shared by the whole process, so
// the constructor resets it before anything else. Otherwise a province chosen in one test would
// still be set in the next.
class PlacePickers : public CatalogueFixture {
protected:
    PlacePickers() {
        ResetMyData(Settings{});
        MakePackaged({});
        // "menu" is the scene the pickers leave for when they are done. The lambdas below capture
        // the options by value because they run when a scene is made, after this local variable
        // has gone.
        const places::PlacePickerOptions options{{assets(), data(), {}}, "menu"};
        host.registry.add("iller", [options](const Services& s) { return std::make_unique<iller>(s, options); });
        host.registry.add("ilceler", [options](const Services& s) { return std::make_unique<ilceler>(s, options); });
        host.registry.add<Scene>("menu");
    }

    std::string Current() { return host.engine().currentSceneName(); }
    std::vector<std::string> Labels(const places::PlaceList& list) {
        std::vector<std::string> labels;
        for (int i = 0; i < list.gridLayout->rowCount(); ++i)
            labels.push_back(list.gridLayout->row(i)->find<Label>("testAdi")->text);
        return labels;
    }
    // Taps the select button of row `index` as a touch would: the row is the source.
    void TapRow(Scene& scene, const places::PlaceList& list, int index, const std::string& handler) {
        // The handler finds its row through the button passed as source. The row must exist, and
        // the frame afterwards lets a requested scene change happen.
        scene.press(handler, list.gridLayout->row(index)->find<Button>("secButton"));
        host.runner().frames(1);
    }

    HeadlessHost host;
};

TEST_F(PlacePickers, FirstLaunchListsProvincesAndATapStoresTheNumberAndOpensDistricts) {
    host.start("iller");
    auto& screen = host.scene<iller>();
    EXPECT_EQ(Labels(*screen.list), (std::vector<std::string>{"Adana", "Ankara", "İstanbul"}));
    EXPECT_EQ(screen.list->scrollContent->place.w, 313);
    EXPECT_EQ(screen.list->scrollContent->place.h, 3 * 120 + 2 * 10);
    EXPECT_EQ(screen.list->scrollRect->contentHeight, 380);

    // Row 2 is İstanbul, and what gets stored is its number 34, not the row index, both in the
    // preferences and in mydata().
    TapRow(screen, *screen.list, 2, "ilSec");
    EXPECT_EQ(host.preferences.values.at("il"), "34");
    EXPECT_EQ(mydata().il, "34");
    EXPECT_EQ(Current(), "ilceler");
    // İstanbul has no districts in this catalogue: an empty list, only the back button leads on.
    EXPECT_EQ(host.scene<ilceler>().list->gridLayout->rowCount(), 0);
    EXPECT_EQ(host.scene<ilceler>().list->scrollContent->place.h, 0);
}

// The province is set in the preferences and in mydata() before the start, as a tap in the
// province picker would have left it.
TEST_F(PlacePickers, DistrictsOfTheStoredProvinceAndATapStoresTheDistrictAndGoesHome) {
    host.preferences.set("il", "1");
    mydata().il = "1";
    host.start("ilceler");
    auto& screen = host.scene<ilceler>();
    EXPECT_TRUE(host.log.contains("ilce: "));
    EXPECT_EQ(Labels(*screen.list), (std::vector<std::string>{"Aladağ", "Ceyhan"}));

    TapRow(screen, *screen.list, 1, "ilceSec");
    EXPECT_EQ(host.preferences.values.at("ilce"), "1219");
    EXPECT_EQ(mydata().ilce, "1219");
    EXPECT_TRUE(host.log.contains(" set ilce: 1219"));
    EXPECT_EQ(Current(), "menu");
}

// Only the preferences are set here, so the values found in mydata() at the end were copied there
// by the pickers while passing through. Each picker takes one frame to hand over, hence the two
// checks of Current().
TEST_F(PlacePickers, WithBothStoredTheProvincePickerPassesThroughToTheHomeScreen) {
    host.preferences.set("il", "6");
    host.preferences.set("ilce", "1231");
    host.start("iller");  // its start asks for the district picker within the first frame
    EXPECT_EQ(Current(), "ilceler");
    EXPECT_TRUE(mydata().iller.empty());  // no province list was made
    host.runner().frames(1);
    EXPECT_EQ(Current(), "menu");
    EXPECT_TRUE(mydata().ilceler.empty());
    EXPECT_EQ(mydata().il, "6");
    EXPECT_EQ(mydata().ilce, "1231");
    EXPECT_TRUE(host.log.contains("ilce: 1231"));
}

// Back from the districts removes the stored province and leaves for the home scene, not for the
// province picker. Back from the provinces asks the device to quit, which is counted at once,
// without a frame.
TEST_F(PlacePickers, DistrictBackForgetsTheProvinceAndProvinceBackQuits) {
    host.preferences.set("il", "1");
    host.start("ilceler");
    host.engine().currentScene()->press("clickBtnGeri");
    host.runner().frames(1);
    EXPECT_FALSE(host.preferences.has("il"));
    EXPECT_EQ(Current(), "menu");

    host.start("iller");
    host.engine().currentScene()->press("clickBtnGeri");
    EXPECT_EQ(host.device.quits, 1);
}

// A press without a source has no row to take a number from, so nothing may be stored and the
// scene must stay.
TEST_F(PlacePickers, APressFromNoRowChangesNothing) {
    host.start("iller");
    host.engine().currentScene()->press("ilSec");
    host.runner().frames(1);
    EXPECT_FALSE(host.preferences.has("il"));
    EXPECT_EQ(Current(), "iller");
}

TEST_F(PlacePickers, AnUnusableDatabaseShowsAnEmptyList) {
    // The constructor has already made the file, so it is deleted before the start, when the
    // picker would read it.
    std::filesystem::remove(packaged());
    host.start("iller");
    EXPECT_EQ(host.scene<iller>().list->gridLayout->rowCount(), 0);
    EXPECT_TRUE(mydata().iller.empty());
}

}  // namespace
}  // namespace zenvor::testing
