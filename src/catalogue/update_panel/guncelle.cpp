/*
 * Runs the catalogue update behind the panel's buttons and reports its course in the status label.
 * clickGuncelle() starts GuncelleRoutine() on the owning scene; it requests the document, waits,
 * passes the body to UpdateCatalogue and turns the result into texts and panel changes. The flag
 * mydata().guncellendi is shared with the rest of the program and keeps openGuncelleOneTime() from
 * starting another update.
 */
#include "catalogue/update_panel/guncelle.h"

#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor {

namespace {

constexpr const char* kUpdating = "Uygulama güncelleniyor... Lütfen bekleyiniz.";
constexpr const char* kProblem = "Bir sorun var!";
constexpr const char* kConnectionProblem = "Bağlantı sorunu internet bağlantınzı kontrol ediniz.";
constexpr const char* kFailed = "Hata oluştu!";
constexpr const char* kDatePrefix = "tarih:";
constexpr const char* kUpToDate = "Uygulama güncel.";
constexpr const char* kOutOfDate = "Uygulama güncel değilmiş.";
constexpr const char* kAllDeleted = "Herşey silindi.";
constexpr const char* kAlmostDone = "Neredeyse bitti.";
constexpr const char* kUpdated = "Uygulama güncellendi.";
constexpr const char* kNoInternet = "İnternet bağlantınız yok! Lütfen internet bağlantınızı kontrol ediniz.";
constexpr const char* kInternet = "İnternet bağlantınız var.";

}  // namespace

Guncelle::Guncelle(Scene& scene, const GuncelleWidgets& names, const Services& services,
                   DatabaseManager& dbManager, const NetworkStatus& network)
    : spinnerAnimator(&scene.widget<Widget>(names.spinnerAnimator)),
      menuAnasayfa(&scene.widget<Group>(names.menuAnasayfa)),
      menuGuncelle(&scene.widget<Group>(names.menuGuncelle)),
      txtguncel(&scene.widget<Label>(names.txtguncel)),
      internetConnection(&scene.widget<Label>(names.internetConnection)),
      dbManager(dbManager),
      scene_(scene),
      services_(services),
      network_(network) {}

Guncelle::~Guncelle() {
    // The routines use this panel, so none may resume after it is gone. Ids are not removed when a
    // routine ends, so finished ones are passed here as well.
    for (RoutineId id : routines_) scene_.stopRoutine(id);
}

// The functions capture this, so they must not be called once the panel is destroyed.
std::vector<std::pair<std::string, std::function<void()>>> Guncelle::handlers() {
    return {{"clickGuncelle", [this] { clickGuncelle(); }},
            {"ilkclickGuncelle", [this] { ilkclickGuncelle(); }},
            {"openGuncelleOneTime", [this] { openGuncelleOneTime(); }},
            {"clickGuncellemeTikla", [this] { clickGuncellemeTikla(); }},
            {"NetworkCheck", [this] { NetworkCheck(); }},
            {"OpenAnaSayfa", [this] { OpenAnaSayfa(); }}};
}

void Guncelle::start() { setBusy(false); }

void Guncelle::clickGuncelle() { routines_.push_back(scene_.startRoutine(GuncelleRoutine())); }

void Guncelle::ilkclickGuncelle() {
    // Set before the request goes out, so openGuncelleOneTime() starts no second update while this
    // one waits.
    mydata().guncellendi = true;
    clickGuncelle();
}

void Guncelle::openGuncelleOneTime() {
    if (!mydata().guncellendi) ilkclickGuncelle();
}

void Guncelle::clickGuncellemeTikla() { txtguncel->text.clear(); }

void Guncelle::NetworkCheck() { internetConnection->text = network_.isReachable() ? kInternet : kNoInternet; }

void Guncelle::OpenAnaSayfa() {
    menuAnasayfa->show();
    menuGuncelle->hide();
}

std::string Guncelle::catalogueUrl() const {
    const std::string& base = services_.settings != nullptr ? services_.settings->reportUrl : Settings{}.reportUrl;
    return base + std::string(kCataloguePath);
}


Routine Guncelle::GuncelleRoutine() {
    setBusy(true);
    // Taken before the request, so timings measured from it include the wait for the server.
    time = std::chrono::steady_clock::now();
    HttpRequest get;
    get.url = catalogueUrl();
    // The awaiter keeps its own call: a later update replaces www.
    auto pending = request(services_.http, get);
    www = pending.call;
    // Set before the wait, so this text stands in the label until the reply comes.
    setStatus(kUpdating);
    const HttpResponse response = co_await pending;

    // Stays true after a failed request, which therefore counts as this run's update.
    bool finished = true;
    if (!response.ok()) {
        showRequestError(response.error);
    } else {
        const CatalogueUpdateResult result = UpdateCatalogue(dbManager, response.body, services_.log, time);
        showOutcome(result);
        // An unreadable document ends the update before it counts as this run's:
        // the once-per-run update may try again.
        finished = result.status != CatalogueUpdateStatus::BadDocument;
    }

    if (finished) mydata().guncellendi = true;
    setBusy(false);
}

void Guncelle::showRequestError(const std::string& error) {
    setStatus(kProblem);
    // Replaces the text set just above in the same label, so this is the one the user reads.
    setStatus(kConnectionProblem);
    // Fills the other label, which tells a device without a network from a request that failed
    // although the network is there.
    NetworkCheck();
    services_.log.error("ERROR: " + error);
}

// The texts follow the update's course; only the last one set is ever drawn.
void Guncelle::showOutcome(const CatalogueUpdateResult& result) {
    // Set first so that an unreadable document leaves with this text, and with date still holding
    // the last one read.
    setStatus(kFailed);
    if (result.status == CatalogueUpdateStatus::BadDocument) return;
    date = result.date;
    setStatus(kDatePrefix + date);
    switch (result.status) {
        case CatalogueUpdateStatus::UpToDate:
            setStatus(kUpToDate);
            // Nothing needs replacing, so the user goes straight back to the home panel.
            OpenAnaSayfa();
            break;
        case CatalogueUpdateStatus::Updated:
            setStatus(kOutOfDate);
            setStatus(kAllDeleted);
            setStatus(kAlmostDone);
            // GuncelleRoutine() sets the flag for this outcome too; here it is already set when
            // the home panel opens.
            mydata().guncellendi = true;
            OpenAnaSayfa();
            setStatus(kUpdated);
            break;
        // OpenAnaSayfa() is not called for this outcome, so the panels stay as they are.
        case CatalogueUpdateStatus::Failed:
            // The replacement is one transaction: the old catalogue and date are whole.
            setStatus(kFailed);
            break;
        // Already returned above; listed so that the switch names this status too.
        case CatalogueUpdateStatus::BadDocument:
            break;
    }
}

}  // namespace zenvor
