/*
 * Tests register this scene as "probe", act on its controls and read the counts. Its constructor
 * loads the layout first, then binds handlers that add to one shared map; a handler that never ran
 * has no entry.
 */
#pragma once
// A scene of every control (data/scenes/probe.json) that counts its handler calls.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"

namespace zenvor::desktop::testing {

class ProbeScene : public Scene {
public:
    explicit ProbeScene(const Services& services) : Scene(services) {
        useLayout("probe");
        for (const char* name : {"Plain", "Hidden", "Ghost", "Disabled", "Under", "Over", "Centred",
                                 "Row", "NameChanged", "SoundChanged", "VolumeChanged"})
            handle(name, [this, name] { ++calls[name]; });
        // Binds the one handler that fails, for tests of how the shell reports an exception.
        handle("Fail", [] { throw std::runtime_error("the probe failed on purpose"); });
        widget<ListGrid>("rows").setRows(6);
    }
    void onBackKey() override { ++calls["back"]; }

    // Belongs to the scene, so a reloaded scene starts again without counts.
    std::map<std::string, int> calls;
};

// The assets folder beside this file: scenes/probe.json.
inline std::filesystem::path ProbeAssets() { return std::filesystem::path(__FILE__).parent_path() / "data"; }

inline SceneRegistry ProbeRegistry() {
    SceneRegistry registry;
    registry.add<ProbeScene>("probe");
    return registry;
}

}  // namespace zenvor::desktop::testing
