#pragma once
// Services for the browser platform's tests under Node: in-memory log and
// preferences, a fixed clock, a device that only counts, and a data folder of its own.
#include <filesystem>
#include <string>

#include "platform/engine/services.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"

namespace zenvor::wasm_test {

class CountingDevice final : public Device {
public:
    void vibrate() override { ++vibrations; }
    void setKeepAwake(bool) override {}
    void quit() override { ++quits; }
    void openUrl(const std::string&) override {}
    int screenWidth() const override { return 1080; }
    int screenHeight() const override { return 1920; }
    ScreenOrientation orientation() const override { return ScreenOrientation::Portrait; }
    int vibrations = 0;
    int quits = 0;
};

struct TestServices {
    MemoryLog log;
    FixedClock clock;
    ScriptedRandom random{};
    MemoryPreferences preferences;
    CountingDevice device;
    std::filesystem::path dataFolder;

    explicit TestServices(const std::string& name) : dataFolder(std::filesystem::path("/tmp/zenvor-wasm-test") / name) {
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
    }
    Services services() {
        Services s{.log = log, .clock = clock, .random = random, .preferences = preferences, .device = device};
        s.dataFolder = dataFolder;
        return s;
    }
};

}  // namespace zenvor::wasm_test
