#pragma once
// The update panel on a headless scene with the home screen's layout, over a fresh
// catalogue database, a fake network status and whatever HTTP client a test sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/update_panel/guncelle.h"
#include "platform/fakes/fake_network_status.h"
#include "platform/headless/headless_host.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor::testing {

// The smallest owner of the panel: the "menu" layout, the panel's handlers, its start.
class PanelScene final : public Scene {
public:
    PanelScene(const Services& services, DatabaseManager& db, const NetworkStatus& network)
        : Scene(services) {
        useLayout("menu");
        guncelle = std::make_unique<Guncelle>(*this, GuncelleWidgets{}, services, db, network);
        for (auto& [name, handler] : guncelle->handlers()) handle(name, handler);
    }
    void start() override { guncelle->start(); }

    std::unique_ptr<Guncelle> guncelle;
};

inline std::string Document(const std::string& tarih, const std::vector<std::string>& lines) {
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data><tarih>" + tarih + "</tarih><testler>";
    for (const auto& line : lines) body += "<test>" + line + "</test>";
    return body + "</testler></data>";
}

// The catalogue every test starts from: two tests of one old book, dated "eski".
class PanelFixture : public CatalogueFixture {
protected:
    PanelFixture() {
        ResetMyData(Settings{});
        MakePackaged({MakeTest("1", "9", "Eski Ünite", "Eski Kitap"), MakeTest("2", "9", "Eski Ünite", "Eski Kitap")},
                     "eski");
        host.settings = &settings;
        host.registry.add("menu", [this](const Services& s) { return std::make_unique<PanelScene>(s, db, network); });
        host.registry.add<Scene>("bos");
    }

    // Starts the scene with this client; the panel has run its start.
    Guncelle& Open(HttpClient* http) {
        host.http = http;
        host.start("menu");
        return panel();
    }
    PanelScene& scene() { return host.scene<PanelScene>(); }
    Guncelle& panel() { return *scene().guncelle; }
    // Frames until no update waits any more; false when one still does after a while.
    bool Settle() {
        return host.runner().until([this] { return scene().routines().running() == 0; }, 120);
    }
    std::string Status() { return panel().txtguncel->text; }

    void ExpectOldCatalogue() {
        auto check = Manager();
        EXPECT_TRUE(check.Guncelmi("eski"));
        EXPECT_EQ(check.TestleriGetir("Eski Ünite", "Eski Kitap").size(), 2u);
    }

    Settings settings{.reportUrl = "http://rapor.test"};
    FakeNetworkStatus network;
    DatabaseManager db{Manager()};
    HeadlessHost host;
};

}  // namespace zenvor::testing
