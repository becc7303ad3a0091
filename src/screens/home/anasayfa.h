#pragma once
// The home screen (scene "menu"): side menu, five content panels, the information
// panels, the routes to the other screens, the mode controls, the book menu, the
// sound settings, the back key, the camera-permission prompt and the catalogue
// update panel. Its start fixes the device identifier, sends the user to the
// province and district pickers until both are stored, and starts the first
// catalogue update of the run.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/database_manager.h"
#include "catalogue/update_panel/guncelle.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"
#include "platform/network.h"
#include "screens/home/back_button.h"
#include "screens/home/camera_permission.h"
#include "screens/home/kitapsec.h"
#include "screens/home/mode_menus.h"
#include "screens/home/sound_settings.h"

namespace zenvor::home {

// What the home screen is made with besides the engine's services.
struct HomeOptions {
    // Where the catalogue database lives.
    DatabaseOptions database;
    // Reachability for the update panel, owned by the caller and outliving the scene;
    // null: the application's, else the machine's network interfaces.
    const NetworkStatus* network = nullptr;
    // The camera permission; null: always granted (the desktop).
    std::shared_ptr<CameraPermission> cameraPermission;
    // The scene the application starts with (the back key's destination from the scanner menu).
    std::string firstScene = "menu";
};

class anasayfa final : public Scene {
    // Made before the components that use them, and so destroyed after them.
    DatabaseManager dbManager_;
    std::unique_ptr<const NetworkStatus> machineNetwork_;  // only when nobody gave one
    const NetworkStatus* network_;
    std::shared_ptr<CameraPermission> cameraPermission_;

public:
    static constexpr std::string_view kSceneName = "menu";

    anasayfa(const Services& services, HomeOptions options);
    ~anasayfa() override;

    void start() override;
    void update(double frameSeconds) override;
    void onBackKey() override;

    void menuButtonClick();
    void MenuAnasayfa();
    void MenuGuncelle();
    void MenuIletisim();
    void MenuCikis();
    void MenuNasil();
    void CikisEvet();
    void CikisHayir();
    void open_panel_yatay();
    void open_panel_dikey();
    void open_panel_yatay_close();
    void open_panel_dikey_close();
    void ogretmen();
    void ogrenci();
    void raporal();
    void optik_form();
    void optik_oku();
    void ogrenci_screen();

    // Widgets of the layout; the layout owns them.
    Group* menuCanvas;
    Group* menuAnasayfa;
    Group* menuGuncelle;
    Group* menuIletisim;
    Group* menuCikis;
    Group* menuNasil;
    Group* info_optik_yatay;
    Group* info_optik_dikey;

    // The components the screen carries.
    std::unique_ptr<Guncelle> guncelle;
    std::unique_ptr<MainMenuControl> mainMenu;
    std::unique_ptr<Buttonlar> buttonlar;
    std::unique_ptr<kitapsec> kitapMenu;
    std::unique_ptr<settings> ayarlar;
    std::unique_ptr<backButton> back;
    std::unique_ptr<camerapermission> kameraIzni;

private:
    // Loads the scene, or the nearest real screen when this build lacks it.
    void go(const std::string& scene);
    void fixDeviceIdentifier();
    // Asks for a picker while the province or district is not yet chosen.
    void requirePlace();
    void firstUpdate();
    void showOnly(Group* panel);
    // The side menu's open and close animation.
    void ea(bool open);
    // The side menu is open or opening.
    bool menuOpen() const;
    void addHandlers(const Handlers& handlers);

    std::array<Group*, 5> panels_{};
    // Where the open side menu sits (the layout's place); closed, it lies its width to the left.
    double menuOpenX_ = 0;
    static constexpr double kMenuSlideSeconds = 0.25;
};

// Registers "menu" over the application's catalogue database and network status.
void RegisterHomeScene(SceneRegistry& registry, std::string firstScene = "menu");

}  // namespace zenvor::home

namespace zenvor {
using home::RegisterHomeScene;
}  // namespace zenvor
