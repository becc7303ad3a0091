#pragma once
// The catalogue update panel of the home screen. It fetches the report server's
// catalogue document, has the local catalogue replaced when the document's date
// differs from the stored one, and tells the user how it went in its status line.
//
// A component, not a scene: the owning scene makes it with the names of the panel's
// widgets in its layout, registers handlers() under their names, calls start() from
// its own start(), and keeps it (and the database manager) alive as long as itself.
// The update routines it starts run on the owning scene and end with the panel.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/catalogue_update.h"
#include "catalogue/database_manager.h"
#include "platform/engine/routine.h"
#include "platform/engine/routine_set.h"
#include "platform/engine/scene.h"
#include "platform/engine/services.h"
#include "platform/engine/widgets.h"
#include "platform/network.h"

namespace zenvor {

// Names of the panel's widgets in the owning scene's layout.
struct GuncelleWidgets {
    std::string spinnerAnimator = "spinnerAnimator";        // busy indicator, any kind: active while busy
    std::string menuAnasayfa = "menuAnasayfa";              // the home panel (group)
    std::string menuGuncelle = "menuGuncelle";              // the update panel (group)
    std::string txtguncel = "txtguncel";                    // the status line (label)
    std::string internetConnection = "internetConnection";  // the connection status line (label)
};

class Guncelle {
public:
    // Path of the catalogue document below the report server's base address.
    static constexpr std::string_view kCataloguePath = "/vantrel/optik.php";

    // Binds the widgets (throws std::logic_error when the layout lacks one). The
    // report server's address comes from services.settings (the defaults when null);
    // a null services.http makes every update fail as a request error.
    Guncelle(Scene& scene, const GuncelleWidgets& names, const Services& services,
             DatabaseManager& dbManager, const NetworkStatus& network);
    // Ends the update routines still waiting for the server.
    ~Guncelle();
    Guncelle(const Guncelle&) = delete;
    Guncelle& operator=(const Guncelle&) = delete;

    // Every operation below by its handler name, for the owning scene to register.
    std::vector<std::pair<std::string, std::function<void()>>> handlers();

    // Panel start: the busy indicator off.
    void start();

    // Starts an update; the home screen's first update calls this too.
    void clickGuncelle();
    // Marks an update as started in this run, then starts one.
    void ilkclickGuncelle();
    // ilkclickGuncelle() unless an update has already been started in this run.
    void openGuncelleOneTime();
    // Empties the status line.
    void clickGuncellemeTikla();
    // Shows whether the device has a network connection.
    void NetworkCheck();
    // Shows the home panel and hides the update panel.
    void OpenAnaSayfa();

    // The update: waits once, for the catalogue request, then does all its database
    // work and status changes within that frame. The busy indicator goes off whatever
    // the outcome; mydata.guncellendi is set unless the document could not be read.
    Routine GuncelleRoutine();

    bool busy() const { return spinnerAnimator->active; }

    // Widgets of the owning scene's layout; the layout owns them.
    Widget* spinnerAnimator;
    Group* menuAnasayfa;
    Group* menuGuncelle;
    Label* txtguncel;
    Label* internetConnection;
    // The catalogue date of the last document read; empty until one was.
    std::string date;
    DatabaseManager& dbManager;
    // The request of the latest update; null when the run has no network.
    std::shared_ptr<HttpCall> www;
    // Stopwatch start of the latest update, for its timing log lines.
    std::chrono::steady_clock::time_point time{};

private:
    std::string catalogueUrl() const;
    void showRequestError(const std::string& error);
    void showOutcome(const CatalogueUpdateResult& result);
    void setBusy(bool on) { spinnerAnimator->active = on; }
    void setStatus(std::string text) { txtguncel->text = std::move(text); }

    Scene& scene_;
    Services services_;
    const NetworkStatus& network_;
    std::vector<RoutineId> routines_;
};

}  // namespace zenvor
