#pragma once
// The engine: one current scene, stepped once per displayed frame on the one
// thread everything runs on.
//
// A step: a scene load asked for between frames takes effect; the frame time
// moves on; the scene's start (first frame only) and update run; the HTTP client
// is polled, then the application's every-frame work runs; the scene's due routines resume, then its end-of-frame routines; a
// scene load asked for during the frame takes effect: the old scene and all its
// routines are destroyed, then the new scene is made.
//
// No screen can take the application down: an exception that escapes a scene's
// start, update, handler, back key or routine is logged with the scene and the
// call named, and the scene stays.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_host.h"
#include "platform/engine/scene_registry.h"
#include "platform/engine/scene_trail.h"
#include "platform/engine/services.h"

namespace zenvor {

class Engine final : public SceneHost {
public:
    // `services.host` is set to this engine for every scene it makes.
    Engine(const Services& services, SceneRegistry registry);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Takes effect at the end of the current frame (or at the start of the next
    // one when asked between frames); the last request in a frame wins. A name
    // with no registered scene is logged as an error and changes nothing.
    void loadScene(std::string name) override;
    const FrameTime& frameTime() const override { return time_; }
    bool hasScene(std::string_view name) const override { return registry_.has(name); }
    std::optional<std::string> cameFrom() const override { return trail_.cameFrom(); }
    const SceneTrail& trail() const { return trail_; }

    // One frame of `frameSeconds`.
    void step(double frameSeconds);
    // Steps in real time at about `framesPerSecond` until `keepRunning` (called
    // after every frame, where a shell draws) returns false.
    void run(const std::function<bool()>& keepRunning, double framesPerSecond = 60);

    // The back key, delivered to the current scene.
    void backKey();
    // Calls the current scene's handler as a touch on `source` would. False when
    // there is no scene, no such handler, or the handler failed (all logged).
    bool press(std::string_view handler, const Widget* source = nullptr);
    // Failures caught so far (each one logged).
    int failures() const { return failures_; }
    // The log line of the latest one; empty when none.
    const std::string& lastFailure() const { return lastFailure_; }

    Scene* currentScene() const { return scene_.get(); }
    template <class T>
    T* currentScene() const { return dynamic_cast<T*>(scene_.get()); }
    const std::string& currentSceneName() const { return sceneName_; }
    const Services& services() const { return services_; }

private:
    void applyPendingLoad();
    // Runs one call of the current scene; an exception it lets out is logged as
    // `what` failing, and false returned.
    bool guarded(std::string_view what, const std::function<void()>& call);
    void logFailure(std::string_view what, std::exception_ptr failure);
    // The application's per-frame work; a failure of it is logged like a scene's.
    void runEveryFrame();

    Services services_;
    SceneRegistry registry_;
    FrameTime time_;
    std::unique_ptr<Scene> scene_;
    std::string sceneName_;
    SceneTrail trail_;
    bool started_ = false;
    std::optional<std::string> pending_;
    int failures_ = 0;
    std::string lastFailure_;
};

}  // namespace zenvor
