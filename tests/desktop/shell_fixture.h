#pragma once
// A desktop shell over in-memory stores, a fixed clock and a chosen camera factory.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/camera_factory.h"
#include "platform/desktop/desktop_shell.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"
#include "platform/engine/assets.h"
#include "qt_app.h"

namespace zenvor::desktop::testing {

class ShellFixture {
public:
    // `camera`: what --camera would name; empty: no camera.
    explicit ShellFixture(SceneRegistry registry, ShellOptions options, std::string camera = "",
                          std::filesystem::path assets = Assets::locateFolder())
        : device(log) {
        App();
        device.openExternally = [this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        };
        Services services{log, clock, random, preferences, device, nullptr, nullptr,
                          camera.empty() ? CameraFactory{} : MakeCameraFactory(camera, log),
                          std::move(assets), {}, nullptr, {}, nullptr};
        shell = std::make_unique<DesktopShell>(services, device, std::move(registry), std::move(options));
        shell->finished = [this](int code) { exitCode = code; };
    }

    // Steps `count` frames of 1/60 s by hand, as the timer would.
    void frames(int count) {
        for (int i = 0; i < count && exitCode < 0; ++i) shell->frame(1.0 / 60);
    }

    MemoryLog log;
    MemoryPreferences preferences;
    FixedClock clock;
    ScriptedRandom random{};
    DesktopDevice device;
    std::vector<std::string> opened;
    std::unique_ptr<DesktopShell> shell;
    int exitCode = -1;
};

}  // namespace zenvor::desktop::testing
