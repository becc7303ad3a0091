#pragma once
// The province picker (scene "iller") and the district picker (scene "ilceler").
// Both are chosen once and kept in the preferences "il" and "ilce"; with a choice
// stored, a picker passes straight on without showing its list.
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/database_manager.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "screens/places/place_list.h"

namespace zenvor::places {

// What the pickers are made with besides the engine's services.
struct PlacePickerOptions {
    // Where the catalogue database (provinces and districts) lives.
    DatabaseOptions database;
    // The scene the application starts with; the district picker's back button leads there.
    std::string firstScene = "menu";
};

class iller final : public Scene {
public:
    static constexpr std::string_view kSceneName = "iller";

    iller(const Services& services, PlacePickerOptions options);

    // With "il" stored: takes it and passes on to "ilceler"; otherwise lists the provinces.
    void start() override;
    // The back key does what the back button does (it quits the application).
    void onBackKey() override { clickBtnGeri(); }

    // A province row was tapped: stores its number and opens the district picker.
    void ilSec();
    // Back button: quits the application.
    void clickBtnGeri();

    std::unique_ptr<PlaceList> list;  // the provinces' or districts' rows
    DatabaseManager dbManager;
};

class ilceler final : public Scene {
public:
    static constexpr std::string_view kSceneName = "ilceler";

    ilceler(const Services& services, PlacePickerOptions options);

    // With "ilce" stored: takes it and passes on to "menu"; otherwise lists the
    // districts of mydata.il.
    void start() override;
    // The back key does what the back button does (the province is chosen again).
    void onBackKey() override { clickBtnGeri(); }

    // A district row was tapped: stores its number and opens the home screen.
    void ilceSec();
    // Back button: forgets the province and goes back to the first scene.
    void clickBtnGeri();

    std::unique_ptr<PlaceList> list;  // the provinces' or districts' rows
    DatabaseManager dbManager;

private:
    std::string firstScene_;
};

// The database options a picker uses in the application: the packaged copy in the
// services' assets folder, the working copy in the user's data folder.
DatabaseOptions ApplicationDatabase(const Services& services);

// Registers "iller" and "ilceler" over the application's database.
void RegisterPlaceScenes(SceneRegistry& registry, std::string firstScene = "menu");

}  // namespace zenvor::places

namespace zenvor {
using places::RegisterPlaceScenes;
}  // namespace zenvor
