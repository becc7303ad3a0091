/*
 * Asks for a province, then a district, and then opens the home scene. Each screen's start() first
 * looks for a stored choice and, finding one, copies it to mydata and moves on without a query.
 * Otherwise it fills the list from the database, and a tap writes the choice to both the
 * preferences and mydata. The district query depends on mydata().il, which iller sets on either
 * path before loading ilceler.
 */
#include "screens/places/place_pickers.h"

#include <vector>

#include "catalogue/database_location.h"
#include "state/mydata.h"
#include "state/preference_keys.h"

namespace zenvor::places {
namespace {

constexpr std::string_view kHome = "menu";

// A stored choice, empty when there is none.
std::string Stored(const Preferences& preferences, std::string_view key) {
    return preferences.get(key).value_or(std::string());
}

// A failing query must not stop the screen: it shows an empty list.
template <class Query>
auto OrEmpty(Log& log, Query query) -> decltype(query()) {
    // Only SqliteException is caught; other exceptions pass through. The {} below is an empty
    // value of the query's own result type.
    try {
        return query();
    } catch (const SqliteException& e) {
        log.error(std::string("place list query failed: ") + e.what());
        return {};
    }
}

// The entry of the tapped row; nullptr when the press came from no row of the list.
template <class T>
const T* TappedEntry(const Scene& scene, const std::vector<T>& entries) {
    const auto row = scene.pressedRow();
    // The negative check comes before the cast, which would make -1 a huge index. With 3 entries,
    // rows 0 to 2 pass.
    if (!row || *row < 0 || static_cast<std::size_t>(*row) >= entries.size()) return nullptr;
    return &entries[static_cast<std::size_t>(*row)];
}

}  // namespace

DatabaseOptions ApplicationDatabase(const Services& services) {
    return CatalogueDatabase(services);
}

iller::iller(const Services& services, PlacePickerOptions options)
    : Scene(services), dbManager(std::move(options.database), services.log) {
    useLayout(kSceneName);
    list = std::make_unique<PlaceList>(*this);
    handle("ilSec", [this] { ilSec(); });
    handle("clickBtnGeri", [this] { clickBtnGeri(); });
}

void iller::start() {
    const std::string stored = Stored(services().preferences, prefkey::il);
    if (!stored.empty()) {
        mydata().il = stored;
        loadScene(std::string(ilceler::kSceneName));
        return;
    }
    mydata().iller = OrEmpty(log(), [this] { return dbManager.illeriGetir(); });
    const auto& entries = mydata().iller;
    // The lambda can hold entries by reference because fill() calls it before returning and does
    // not keep it.
    list->fill(static_cast<int>(entries.size()), [&entries](int i) { return entries[i].il_adi; });
}

void iller::ilSec() {
    const il* chosen = TappedEntry(*this, mydata().iller);
    if (chosen == nullptr) return;
    // The preference lets a later start() skip this list; mydata carries the number to ilceler's
    // query.
    services().preferences.set(prefkey::il, chosen->il_no);
    mydata().il = chosen->il_no;
    loadScene(std::string(ilceler::kSceneName));
}

void iller::clickBtnGeri() { device().quit(); }

ilceler::ilceler(const Services& services, PlacePickerOptions options)
    : Scene(services),
      dbManager(std::move(options.database), services.log),
      firstScene_(std::move(options.firstScene)) {
    useLayout(kSceneName);
    list = std::make_unique<PlaceList>(*this);
    handle("ilceSec", [this] { ilceSec(); });
    handle("clickBtnGeri", [this] { clickBtnGeri(); });
}

void ilceler::start() {
    const std::string stored = Stored(services().preferences, prefkey::ilce);
    log().info("ilce: " + stored);
    if (!stored.empty()) {
        mydata().ilce = stored;
        loadScene(std::string(kHome));
        return;
    }
    const std::string province = mydata().il;
    mydata().ilceler = OrEmpty(log(), [&] { return dbManager.ilceleriGetir(province); });
    const auto& entries = mydata().ilceler;
    list->fill(static_cast<int>(entries.size()), [&entries](int i) { return entries[i].ilce_adi; });
}

void ilceler::ilceSec() {
    const ilce* chosen = TappedEntry(*this, mydata().ilceler);
    if (chosen == nullptr) return;
    services().preferences.set(prefkey::ilce, chosen->ilce_no);
    mydata().ilce = chosen->ilce_no;
    log().info(" set ilce: " + chosen->ilce_no);
    loadScene(std::string(kHome));
}

void ilceler::clickBtnGeri() {
    // The stored il must go before the scene changes, or iller::start() would find it and lead
    // straight back here.
    services().preferences.remove(prefkey::il);
    loadScene(firstScene_);
}

void RegisterPlaceScenes(SceneRegistry& registry, std::string firstScene) {
    // firstScene is captured by copy because the factories may run after this function has
    // returned. The database location is worked out anew for each scene created.
    registry.add(std::string(iller::kSceneName), [firstScene](const Services& services) {
        return std::make_unique<iller>(services, PlacePickerOptions{ApplicationDatabase(services), firstScene});
    });
    registry.add(std::string(ilceler::kSceneName), [firstScene](const Services& services) {
        return std::make_unique<ilceler>(services, PlacePickerOptions{ApplicationDatabase(services), firstScene});
    });
}

}  // namespace zenvor::places
