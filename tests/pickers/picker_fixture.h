#pragma once
// The four pickers on a headless engine over a temporary catalogue; every scene they
// lead to is a blank stand-in, so a test sees where a tap or "back" went.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "platform/headless/headless_host.h"
#include "screens/pickers/catalogue_pickers.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor::testing {

class PickerFixture : public CatalogueFixture {
protected:
    PickerFixture() {
        ResetMyData(Settings{});
        pickers::RegisterPickerScenes(host.registry, [this](const Services&) {
            return DatabaseOptions{assets(), data(), {}};
        });
        for (const char* name : {"menu", "optikform"}) host.registry.add<Scene>(name);
    }

    // Opens `scene`; its list is filled and its entries have read their index.
    pickers::ListScreen& Open(const std::string& scene) {
        host.start(scene);
        return Screen();
    }
    pickers::ListScreen& Screen() { return host.scene<pickers::ListScreen>(); }
    std::string Current() { return host.engine().currentSceneName(); }

    // The labels of the entries in row order.
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (const auto& entry : Screen().entries()) labels.push_back(entry.testAdi->text);
        return labels;
    }
    // Taps entry `index` and lets the load take effect.
    bool TapEntry(int index) {
        const bool tapped = Screen().tap("gridLayout/" + std::to_string(index) + "/btnItem");
        host.runner().frames(1);
        return tapped;
    }

    HeadlessHost host;
};

}  // namespace zenvor::testing
