#pragma once
// Everything a screen test needs around an engine: in-memory log, preferences,
// fixed clock, scripted random source, headless device, a scene registry, and
// optional HTTP client, camera factory and per-frame work the test sets before start().
#include <memory>
#include <string>

#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"
#include "platform/headless/headless_device.h"
#include "platform/headless/headless_runner.h"

namespace zenvor {

class HeadlessHost {
public:
    MemoryLog log;
    MemoryPreferences preferences;
    FixedClock clock;
    ScriptedRandom random{};
    HeadlessDevice device;
    HttpClient* http = nullptr;
    CameraFactory camera;
    WebViewFactory webView;
    PushClient* push = nullptr;
    const NetworkStatus* network = nullptr;
    const Settings* settings = nullptr;
    Assets assets;
    std::filesystem::path dataFolder;
    std::function<void()> everyFrame;
    SceneRegistry registry;

    Services services() {
        return Services{log,    clock,      random,  preferences, device, http,   settings,
                        camera, assets, dataFolder, nullptr, webView, push,   network,
                        everyFrame};
    }

    // Makes the engine with the registry as it is now, loads `scene` and steps one
    // frame, so the scene has started and run its first update.
    Engine& start(const std::string& scene) {
        engine_ = std::make_unique<Engine>(services(), registry);
        runner_ = std::make_unique<HeadlessRunner>(*engine_);
        engine_->loadScene(scene);
        runner_->frames(1);
        return *engine_;
    }
    Engine& engine() { return *engine_; }
    HeadlessRunner& runner() { return *runner_; }
    template <class T>
    T& scene() {
        T* s = engine_->currentScene<T>();
        if (s == nullptr) throw std::logic_error("the current scene is not of the asked kind");
        return *s;
    }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessRunner> runner_;
};

}  // namespace zenvor
