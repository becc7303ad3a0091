#pragma once
// The home screen on a headless host over a test catalogue, a fake network status, a
// fake HTTP client and a camera permission the test grants or withholds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/fake_network_status.h"
#include "platform/headless/headless_host.h"
#include "screens/home/anasayfa.h"
#include "state/mydata.h"

namespace zenvor::testing {

class FakeCameraPermission final : public home::CameraPermission {
public:
    bool granted() const override { return isGranted; }
    void request() override { ++requests; }
    bool isGranted = true;
    int requests = 0;
};

// The scenes the home screen leads to, as empty stand-ins.
inline const char* const kOtherScenes[] = {"iller", "ilceler", "YgsOptikokuma", "raporal", "siniflar", "optik_oku",
                                           "ogrenciler", "YGSOptikokuma", "YGSOgretmen", "okumadeneme", "ScrollView",
                                           "YGShakkimizda", "yardim", "bb", "LysOptikokuma", "LysOgretmen",
                                           "CBGOptikokuma", "CBGOgretmen", "Puanlama", "sinavlar", "optikgoster"};

class HomeFixture : public CatalogueFixture {
protected:
    HomeFixture() {
        ResetMyData(Settings{});
        MakePackaged({MakeTest("1", "9", "Ünite", "Kitap")}, "eski");
        host.settings = &settings;
        host.http = &http;
        // Drawn in pairs by the device identifier: "ABCDEF" and "123456" each time.
        host.random.values = {0xABCDEF, 0x123456, 0xABCDEF, 0x123456, 0xABCDEF, 0x123456};
        host.registry.add("menu", [this](const Services& s) {
            home::HomeOptions options;
            options.database = {assets(), data(), {}};
            options.network = network.get();
            options.cameraPermission = permission;
            return std::make_unique<home::anasayfa>(s, std::move(options));
        });
        for (const char* name : kOtherScenes) host.registry.add<Scene>(name);
    }

    // Both places chosen, so the home screen stays.
    void StorePlace() {
        host.preferences.set("il", "6");
        host.preferences.set("ilce", "1231");
    }
    home::anasayfa& Open() {
        host.start("menu");
        return host.scene<home::anasayfa>();
    }
    std::string Current() { return host.engine().currentSceneName(); }
    // Presses a handler of the current scene and lets the frame end.
    void Press(const std::string& handler) {
        host.engine().currentScene()->press(handler);
        host.runner().frames(1);
    }

    Settings settings{.reportUrl = "http://rapor.test", .website = "https://yayinevi.test/"};
    FakeHttpClient http;
    std::shared_ptr<FakeNetworkStatus> network = std::make_shared<FakeNetworkStatus>();
    std::shared_ptr<FakeCameraPermission> permission = std::make_shared<FakeCameraPermission>();
    HeadlessHost host;
};

}  // namespace zenvor::testing
