#include "screens/home/anasayfa.h"

#include <map>

#include "catalogue/database_location.h"
#include "platform/netstatus/interface_network_status.h"
#include "state/mydata.h"
#include "state/preference_keys.h"
#include "state/settings.h"
#include "state/unique_id.h"

namespace zenvor::home {
namespace {

std::string Stored(const Preferences& preferences, std::string_view key) {
    return preferences.get(key).value_or(std::string());
}

// Menus of the home screen's controls that this build may lack, and the real screen
// each one's intent leads to: the optical-reading menus to the sign-in pages (where
// the QR camera and the reader start), scoring to the score calculator, the trial
// test to the test timer.
std::string Reachable(const Scene& scene, const std::string& wanted) {
    static const std::map<std::string, std::string, std::less<>> kNearest{
        {"YgsOptikokuma", "giris"}, {"YGSOptikokuma", "giris"}, {"YGSOgretmen", "giris"},
        {"Puanlama", "hesaplaView"}, {"okumadeneme", "gettime"}};
    if (scene.hasScene(wanted)) return wanted;
    const auto it = kNearest.find(wanted);
    return it == kNearest.end() ? wanted : it->second;
}

// The option's, else the application's own (the shell owns it and outlives the scene),
// else the machine's interfaces, made into `made` for the scene's life.
const NetworkStatus* ReachabilityFor(const Services& services, const NetworkStatus* given,
                                     std::unique_ptr<const NetworkStatus>& made) {
    if (given != nullptr) return given;
    if (services.network != nullptr) return services.network;
    made = std::make_unique<InterfaceNetworkStatus>();
    return made.get();
}

std::string Website(const Services& services) {
    return services.settings != nullptr ? services.settings->website : Settings{}.website;
}

}  // namespace

anasayfa::anasayfa(const Services& services, HomeOptions options)
    : Scene(services),
      dbManager_(std::move(options.database), services.log),
      network_(ReachabilityFor(services, options.network, machineNetwork_)),
      cameraPermission_(options.cameraPermission ? std::move(options.cameraPermission)
                                                 : std::make_shared<AlwaysGrantedCameraPermission>()) {
    useLayout(kSceneName);
    menuCanvas = &widget<Group>("menuCanvas");
    menuOpenX_ = menuCanvas->place.x;
    // A hidden side menu waits where its first opening slides it in from.
    if (!menuCanvas->shown()) menuCanvas->place.x = menuOpenX_ - menuCanvas->place.w;
    menuAnasayfa = &widget<Group>("menuAnasayfa");
    menuGuncelle = &widget<Group>("menuGuncelle");
    menuIletisim = &widget<Group>("menuIletisim");
    menuCikis = &widget<Group>("menuCikis");
    menuNasil = &widget<Group>("menuNasil");
    info_optik_yatay = &widget<Group>("info_optik_yatay");
    info_optik_dikey = &widget<Group>("info_optik_dikey");
    panels_ = {menuAnasayfa, menuGuncelle, menuIletisim, menuCikis, menuNasil};

    const Navigator load = [this](std::string scene) { go(scene); };
    guncelle = std::make_unique<Guncelle>(*this, GuncelleWidgets{}, services, dbManager_, *network_);
    mainMenu = std::make_unique<MainMenuControl>(*this, MainMenuWidgets{}, services.log, services.device, load);
    buttonlar = std::make_unique<Buttonlar>(*this, ButtonlarWidgets{}, services.device, load);
    kitapMenu = std::make_unique<kitapsec>(services.device, load, Website(services));
    ayarlar = std::make_unique<settings>(*this, SettingsWidgets{}, load);
    back = std::make_unique<backButton>(std::string(kSceneName), std::move(options.firstScene), load);
    kameraIzni = std::make_unique<camerapermission>(*cameraPermission_, services.device,
                                                    widgets().find<Group>(PermissionWidgets{}.dialog));

    addHandlers(guncelle->handlers());
    addHandlers(mainMenu->handlers());
    addHandlers(buttonlar->handlers());
    addHandlers(kitapMenu->handlers());
    addHandlers(ayarlar->handlers());
    addHandlers({{"menuButtonClick", [this] { menuButtonClick(); }},
                 {"MenuAnasayfa", [this] { MenuAnasayfa(); }},
                 {"MenuGuncelle", [this] { MenuGuncelle(); }},
                 {"MenuIletisim", [this] { MenuIletisim(); }},
                 {"MenuCikis", [this] { MenuCikis(); }},
                 {"MenuNasil", [this] { MenuNasil(); }},
                 {"CikisEvet", [this] { CikisEvet(); }},
                 {"CikisHayir", [this] { CikisHayir(); }},
                 {"open_panel_yatay", [this] { open_panel_yatay(); }},
                 {"open_panel_dikey", [this] { open_panel_dikey(); }},
                 {"open_panel_yatay_close", [this] { open_panel_yatay_close(); }},
                 {"open_panel_dikey_close", [this] { open_panel_dikey_close(); }},
                 {"ogretmen", [this] { ogretmen(); }},
                 {"ogrenci", [this] { ogrenci(); }},
                 {"raporal", [this] { raporal(); }},
                 {"optik_form", [this] { optik_form(); }},
                 {"optik_oku", [this] { optik_oku(); }},
                 {"ogrenci_screen", [this] { ogrenci_screen(); }},
                 {camerapermission::kYesHandler, [this] { kameraIzni->Evet(); }},
                 {camerapermission::kNoHandler, [this] { kameraIzni->Hayir(); }}});
}

// The update panel stops its routines as it goes.
anasayfa::~anasayfa() = default;

void anasayfa::addHandlers(const Handlers& handlers) {
    for (const auto& [name, handler] : handlers) handle(name, handler);
}

void anasayfa::start() {
    guncelle->start();
    mainMenu->start();
    buttonlar->start();
    ayarlar->start();
    kameraIzni->start();

    fixDeviceIdentifier();
    requirePlace();
    firstUpdate();
}

void anasayfa::update(double) { kameraIzni->OnGUI(); }

// The back key closes what lies on top first, as a phone user expects: the side menu,
// an information panel, then any panel but the home one; on the home panel itself it
// does what the back key table gives the home screen.
void anasayfa::onBackKey() {
    if (menuOpen()) {
        ea(false);
    } else if (info_optik_yatay->shown() || info_optik_dikey->shown()) {
        info_optik_yatay->hide();
        info_optik_dikey->hide();
    } else if (!menuAnasayfa->shown()) {
        showOnly(menuAnasayfa);
    } else {
        back->onBackKey();
    }
}

void anasayfa::fixDeviceIdentifier() {
    Preferences& preferences = services().preferences;
    std::string uid = Stored(preferences, prefkey::uid);
    if (uid.empty()) {
        uid = GetUniqueID(preferences, services().clock, services().random, log());
        preferences.set(prefkey::uid, uid);
    }
    mydata().uid = uid;
    log().info("uid:" + uid);
}

// The load takes effect at the end of the frame, after the first update has started.
void anasayfa::requirePlace() {
    const Preferences& preferences = services().preferences;
    const std::string il = Stored(preferences, prefkey::il);
    if (il.empty()) {
        loadScene("iller");
        return;
    }
    mydata().il = il;
    const std::string ilce = Stored(preferences, prefkey::ilce);
    if (ilce.empty()) {
        loadScene("ilceler");
        return;
    }
    mydata().ilce = ilce;
}

void anasayfa::firstUpdate() {
    if (!mydata().ilkGuncelle) return;
    showOnly(menuGuncelle);
    mydata().ilkGuncelle = false;
    guncelle->clickGuncelle();
}

void anasayfa::showOnly(Group* panel) {
    for (Group* p : panels_) p->hide();
    panel->show();
}

// A tap during the slide turns it round: the menu's state is where it is going, not
// how opaque it is yet.
void anasayfa::menuButtonClick() { ea(!menuOpen()); }

bool anasayfa::menuOpen() const { return menuCanvas->blocksInput; }

// The side menu slides in from the left and fades in, or the reverse. Touches
// follow at once: a closing menu no longer takes them.
void anasayfa::ea(bool open) {
    menuCanvas->blocksInput = open;
    const double width = menuCanvas->place.w;
    animate(*menuCanvas, {open ? 1.0 : 0.0, open ? menuOpenX_ : menuOpenX_ - width, menuCanvas->place.y},
            kMenuSlideSeconds);
}

void anasayfa::MenuAnasayfa() {
    showOnly(menuAnasayfa);
    ea(false);
}
void anasayfa::MenuGuncelle() {
    showOnly(menuGuncelle);
    ea(false);
}
void anasayfa::MenuIletisim() {
    showOnly(menuIletisim);
    ea(false);
}
void anasayfa::MenuCikis() {
    showOnly(menuCikis);
    ea(false);
}
void anasayfa::MenuNasil() {
    showOnly(menuNasil);
    stopAnimating(*menuCanvas);
    menuCanvas->hide();
}

void anasayfa::CikisEvet() { device().quit(); }
void anasayfa::CikisHayir() { showOnly(menuAnasayfa); }

void anasayfa::open_panel_yatay() { info_optik_yatay->show(); }
void anasayfa::open_panel_dikey() { info_optik_dikey->show(); }
void anasayfa::open_panel_yatay_close() { info_optik_yatay->hide(); }
void anasayfa::open_panel_dikey_close() { info_optik_dikey->hide(); }

void anasayfa::go(const std::string& scene) { loadScene(Reachable(*this, scene)); }

void anasayfa::ogretmen() {
    mydata().Ogrenci = false;
    go("YgsOptikokuma");
}
void anasayfa::ogrenci() {
    mydata().Ogrenci = true;
    go("YgsOptikokuma");
}
void anasayfa::raporal() { loadScene("raporal"); }
void anasayfa::optik_form() { loadScene("siniflar"); }
void anasayfa::optik_oku() { loadScene("optik_oku"); }
void anasayfa::ogrenci_screen() { loadScene("ogrenciler"); }

void RegisterHomeScene(SceneRegistry& registry, std::string firstScene) {
    registry.add(std::string(anasayfa::kSceneName), [firstScene](const Services& services) {
        HomeOptions options;
        options.database = CatalogueDatabase(services);
        options.firstScene = firstScene;
        return std::make_unique<anasayfa>(services, std::move(options));
    });
}

}  // namespace zenvor::home
