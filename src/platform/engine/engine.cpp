/*
 * Drives the current scene frame by frame. step is the centre: it applies a requested load, runs
 * the scene, the HTTP poll, the every-frame work and the routines, then applies a load requested
 * meanwhile. Calls into the scene pass through guarded, which turns exceptions into a logged
 * failure, while routines report theirs through a callback set when the scene is made.
 */
#include "platform/engine/engine.h"

#include <chrono>
#include <exception>
#include <thread>

namespace zenvor {

Engine::Engine(const Services& services, SceneRegistry registry)
    : services_(services), registry_(std::move(registry)) {
    services_.host = this;
}

Engine::~Engine() {
    if (scene_) scene_->stopAllRoutines();
    scene_.reset();
}

void Engine::loadScene(std::string name) {
    if (!registry_.has(name)) {
        services_.log.error("loadScene: no scene named \"" + name + "\"; staying on \"" +
                            sceneName_ + "\"");
        return;
    }
    // Only noted here, because the caller may be the current scene itself, which must not be
    // destroyed while its own code is running.
    pending_ = std::move(name);
}

void Engine::applyPendingLoad() {
    if (!pending_) return;
    const std::string name = std::move(*pending_);
    // Cleared before the new scene is made, so a load requested during its construction stays
    // pending for the next call.
    pending_.reset();
    // The old scene goes first, with every routine it started.
    if (scene_) scene_->stopAllRoutines();
    scene_.reset();
    trail_.moved(sceneName_, name);
    sceneName_ = name;
    started_ = false;
    scene_ = registry_.make(name, services_);
    scene_->routines().onFailure = [this](std::exception_ptr failure) {
        logFailure("a routine", failure);
    };
}

namespace {

std::string FailureReason(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void Engine::logFailure(std::string_view what, std::exception_ptr failure) {
    ++failures_;
    lastFailure_ = "Engine: scene \"" + sceneName_ + "\": " + std::string(what) +
                   " failed: " + FailureReason(failure) + "; the scene stays";
    services_.log.error(lastFailure_);
}

void Engine::runEveryFrame() {
    try {
        services_.everyFrame();
    } catch (...) {
        ++failures_;
        lastFailure_ = "Engine: the every-frame work failed: " +
                       FailureReason(std::current_exception());
        services_.log.error(lastFailure_);
    }
}

bool Engine::guarded(std::string_view what, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        logFailure(what, std::current_exception());
        return false;
    }
}

void Engine::step(double frameSeconds) {
    applyPendingLoad();
    time_.seconds += frameSeconds;
    ++time_.frame;
    if (scene_) {
        if (!started_) {
            // Set before the call, so a start that throws is not tried again on the next frame;
            // update still runs.
            started_ = true;
            guarded("start", [this] { scene_->start(); });
        }
        guarded("update", [&] { scene_->update(frameSeconds); });
    }
    if (services_.http != nullptr) services_.http->poll();
    if (services_.everyFrame) runEveryFrame();
    if (scene_) {
        scene_->routines().resumeDue();
        scene_->routines().resumeEndOfFrame();
    }
    // A scene made here gets its start in the next step.
    applyPendingLoad();
}

void Engine::run(const std::function<bool()>& keepRunning, double framesPerSecond) {
    using Steady = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Steady::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond));
    auto last = Steady::now();
    double frameSeconds = 1.0 / framesPerSecond;
    for (;;) {
        step(frameSeconds);
        if (!keepRunning()) return;
        // The wait counts from the start of the frame. At 60 frames a second the period is about
        // 16.7 ms: a 5 ms frame sleeps about 11.7 ms, while a 30 ms frame doesn't sleep and the
        // next step is told about 30 ms.
        std::this_thread::sleep_until(last + period);
        const auto now = Steady::now();
        frameSeconds = std::chrono::duration<double>(now - last).count();
        last = now;
    }
}

void Engine::backKey() {
    if (scene_) guarded("the back key", [this] { scene_->onBackKey(); });
}

bool Engine::press(std::string_view handler, const Widget* source) {
    if (!scene_) return false;
    return guarded("handler \"" + std::string(handler) + "\"",
                   [&] { scene_->press(handler, source); });
}

}  // namespace zenvor
