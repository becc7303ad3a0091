#pragma once
// The desktop application's window and frame loop: the engine stepped about 60
// times a second with the real duration of each frame, the scene view repainted
// after a step that changed what it shows, and the run's end (quit, window closed, screenshot taken,
// time up, a failure).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/desktop/desktop_device.h"
#include "platform/desktop/image_cache.h"
#include "platform/desktop/scene_view.h"
#include "platform/engine/engine.h"

namespace zenvor::desktop {

struct ShellOptions {
    std::string firstScene = "optik_oku";  // loaded in the first frame
    int windowWidth = 450;                 // logical pixels: a phone's proportions
    int windowHeight = 800;
    double framesPerSecond = 60;
    std::filesystem::path screenshot;      // PNG of the window saved at the end; empty: none
    // With a screenshot: taken as soon as this holds after a frame.
    std::function<bool(Engine&)> screenshotWhen;
    double seconds = 0;                    // > 0: the run ends after this much frame time
    bool repaintEveryFrame = false;        // true: paint after every frame, changed or not
};

// Exit codes of a run.
enum ShellExit : int { kShellOk = 0, kShellFailed = 1 };

// The scene names to start with: "menu" once this build has it, else "optik_oku".
std::string DefaultFirstScene(const SceneRegistry& registry);

class DesktopShell {
public:
    // `services.device` must be `device`; every object in `services` outlives the shell.
    DesktopShell(const Services& services, DesktopDevice& device, SceneRegistry registry,
                 ShellOptions options);
    ~DesktopShell();

    // Shows the window and starts the frames; they run from the Qt event loop.
    void start();
    // One frame of `seconds`, as the timer runs it (tests step by hand with it).
    void frame(double seconds);
    // Ends the run once: stops the frames, closes the window, calls `finished`.
    void finish(int exitCode);

    bool running() const { return running_; }
    int exitCode() const { return exitCode_; }
    double frameSeconds() const { return engine_->frameTime().seconds; }
    Engine& engine() { return *engine_; }
    SceneView& view() { return *view_; }

    // Called once when the run ends, with its exit code.
    std::function<void(int exitCode)> finished;
    // Called after every frame has been stepped and the view brought up to date (a
    // flow runner looks at the screen here); it may end the run.
    std::function<void()> afterFrame;

private:
    void tick();
    bool screenshotDue();
    void saveScreenshot();

    Log& log_;
    DesktopDevice& device_;
    std::shared_ptr<std::uint64_t> sceneSerial_ = std::make_shared<std::uint64_t>(0);
    ShellOptions options_;
    std::unique_ptr<Engine> engine_;
    ImageCache images_;
    std::unique_ptr<SceneView> view_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool running_ = false;
    bool finishing_ = false;
    int exitCode_ = kShellOk;
};

}  // namespace zenvor::desktop
