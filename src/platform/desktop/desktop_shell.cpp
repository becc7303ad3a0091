/*
 * Runs the application from the first scene to the exit code. The timer calls tick(), which
 * measures the time passed and hands it to frame(). A frame steps the engine, updates the view and
 * then checks for a quit, a due screenshot and the time limit, in that order. These endings, a
 * closed window and failures all go through finish(), which acts only once.
 */
#include "platform/desktop/desktop_shell.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <QPixmap>

#include "platform/desktop/theme.h"

namespace zenvor::desktop {
namespace {

// A frame longer than this (the window was dragged, the machine stalled) counts as
// this long, so routines waiting on time do not all fire at once.
constexpr double kLongestFrame = 0.25;

// The same scenes, each making counted.
SceneRegistry Counting(SceneRegistry scenes, std::shared_ptr<std::uint64_t> serial) {
    // Shared because the factories stored below use it long after this function has returned.
    auto inner = std::make_shared<const SceneRegistry>(std::move(scenes));
    SceneRegistry counted;
    for (const std::string& name : inner->names())
        counted.add(name, [inner, name, serial](const Services& services) {
            // Counted before the making, so a scene that throws while being made uses up a number
            // too.
            ++*serial;
            return inner->make(name, services);
        });
    return counted;
}

}  // namespace

std::string DefaultFirstScene(const SceneRegistry& registry) {
    return registry.has("menu") ? "menu" : "optik_oku";
}

// sceneSerial_ is declared before engine_, so it already exists when the counting registry takes
// its copy of the pointer.
DesktopShell::DesktopShell(const Services& services, DesktopDevice& device,
                           SceneRegistry registry, ShellOptions options)
    : log_(services.log),
      device_(device),
      options_(std::move(options)),
      engine_(std::make_unique<Engine>(services, Counting(std::move(registry), sceneSerial_))),
      images_(services.assets, services.log) {
    // Scenes call quit() on the device in the services, while frame() asks device_. With two
    // different objects a quit would go unnoticed.
    if (&services.device != &device)
        throw std::logic_error("DesktopShell: the services must use the shell's device");
    view_ = std::make_unique<SceneView>(*engine_, *sceneSerial_, device_, images_);
    view_->setRepaintEveryFrame(options_.repaintEveryFrame);
    view_->setWindowTitle(QStringLiteral("Zenvor"));
    view_->resize(options_.windowWidth, options_.windowHeight);
    view_->setMinimumSize(options_.windowWidth / 3, options_.windowHeight / 3);
    device_.setWindowSize(options_.windowWidth, options_.windowHeight);
    device_.onVibrate = [this] { view_->flash(); };
    view_->onFailure = [this](const std::string& what) {
        log_.error(std::string("Shell: a scene failed: ") + what);
        finish(kShellFailed);
    };
    view_->onClose = [this] { finish(kShellOk); };
    timer_.setTimerType(Qt::PreciseTimer);
    // The fraction is cut off: 60 frames a second give 16 ms. A rate below 1 counts as 1, so the
    // divisor is never 0.
    timer_.setInterval(static_cast<int>(1000 / std::max(1.0, options_.framesPerSecond)));
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    engine_->loadScene(options_.firstScene);
}

DesktopShell::~DesktopShell() {
    timer_.stop();
    // The device outlives the shell, and its callback holds a pointer to the shell.
    device_.onVibrate = nullptr;
    // The scene goes before the view that draws it.
    engine_.reset();
}

void DesktopShell::start() {
    running_ = true;
    view_->show();
    clock_.start();
    timer_.start();
}

void DesktopShell::tick() {
    const double seconds = std::min(clock_.nsecsElapsed() / 1e9, kLongestFrame);
    // Restarted before the frame runs, so the time spent in it counts towards the next one.
    clock_.restart();
    frame(seconds);
}

void DesktopShell::frame(double seconds) {
    if (finishing_) return;
    try {
        engine_->step(seconds);
    } catch (const std::exception& e) {
        log_.error(std::string("Shell: the frame failed: ") + e.what());
        finish(kShellFailed);
        return;
    }
    view_->frameDone();
    // A quit comes before the screenshot, so a run that quits ends without one.
    if (device_.quitRequested()) return finish(kShellOk);
    // This is the engine's time, in which a stall of 2 s has counted as only 0.25 s.
    const bool timeUp = options_.seconds > 0 && frameSeconds() >= options_.seconds;
    // When the time is up the picture is taken even if its condition never held.
    if (!options_.screenshot.empty() && (timeUp || screenshotDue())) {
        saveScreenshot();
        // saveScreenshot() may have set the code to failed.
        return finish(exitCode_);
    }
    if (timeUp) return finish(kShellOk);
    if (afterFrame) afterFrame();
}

// Taken once the vibration's flash has faded, so the picture shows the screen itself.
bool DesktopShell::screenshotDue() {
    // Without a condition only the time limit leads to a picture.
    if (!options_.screenshotWhen || view_->flashing()) return false;
    try {
        return options_.screenshotWhen(*engine_);
    } catch (const std::exception& e) {
        log_.error(std::string("Shell: the screenshot condition failed: ") + e.what());
        // Ends the run with a picture instead of logging the same failure after every frame.
        return true;
    }
}

void DesktopShell::saveScreenshot() {
    const QString file = QString::fromStdString(options_.screenshot.string());
    // grab() paints the view now, so the picture is the frame just stepped.
    if (view_->grab().save(file, "PNG")) {
        log_.info("Shell: screenshot " + options_.screenshot.string());
    } else {
        log_.error("Shell: cannot write the screenshot " + options_.screenshot.string());
        exitCode_ = kShellFailed;
    }
}

void DesktopShell::finish(int exitCode) {
    if (finishing_) return;
    // Set before the window closes, so a call that comes back here during the close returns at
    // once.
    finishing_ = true;
    running_ = false;
    // The higher code wins, so an earlier failure is not covered by a normal end.
    exitCode_ = std::max(exitCode_, exitCode);
    timer_.stop();
    log_.info("Shell: ended after " + std::to_string(engine_->frameTime().frame) + " frames, " +
              std::to_string(frameSeconds()) + " s");
    view_->onClose = nullptr;
    view_->close();
    if (finished) finished(exitCode_);
}

}  // namespace zenvor::desktop
