// zenvor: the desktop application. Wires the real platform to the screens and runs
// the window's frame loop.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "app/real_platform.h"
#include "app_options.h"
#include "app_scenes.h"
#include "platform/desktop/camera_factory.h"
#include "platform/desktop/desktop_shell.h"
#include "zenvor/flow/flow_runner.h"
#include "platform/desktop/qt_web_view.h"
#include "platform/desktop/theme.h"
#include "platform/push.h"
#include "state/mydata.h"

namespace {

using namespace zenvor;

// The scanning screen logs every frame, so the log goes to a file unless asked ("-").
std::filesystem::path LogFile(const app::AppOptions& o, const EnvLookup& env) {
    if (o.logFile == "-") return {};
    std::filesystem::path file = o.logFile.empty() ? SpdLog::defaultFile(env) : std::filesystem::path(o.logFile);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::fprintf(stderr, "zenvor: log in %s\n", file.string().c_str());
    return file;
}

// The flow's steps (none without --flow); nothing, the reason printed, when a line is
// no step.
std::optional<std::vector<flow::Step>> ReadFlowSteps(const app::AppOptions& o, const EnvLookup& env) {
    if (o.flow.empty()) return std::vector<flow::Step>{};
    try {
        return flow::ReadFlow(o.flow, env);
    } catch (const flow::FlowSyntaxError& e) {
        std::fprintf(stderr, "zenvor: %s\n", e.what());
        return std::nullopt;
    }
}

std::unique_ptr<flow::FlowRunner> StartFlow(const app::AppOptions& o, std::vector<flow::Step> steps,
                                                     desktop::DesktopShell& window,
                                                     std::shared_ptr<flow::CameraQueue> cameras,
                                                     std::function<void()> relaunch, NetworkSwitch& network) {
    flow::FlowRunOptions run;
    run.shots = o.shots;
    run.cameras = std::move(cameras);
    run.relaunch = std::move(relaunch);
    run.setNetwork = [&network](bool on) { network.setOn(on); };
    run.name = o.flow.stem().string();
    return std::make_unique<flow::FlowRunner>(window, std::move(steps), std::move(run));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> scenes = app::AllScenes(nullptr).names();
    // The help is read where there may be no display: it comes before Qt.
    if (app::AsksForHelp(argc, argv)) return app::ParseOptions(argc, argv, scenes).exitCode.value_or(0);
    // Qt aborts without a display: a wrong command line is still a usage error, and
    // a right one is told what to do.
    if (!app::HasDisplay(argc, argv, processEnvironment())) {
        if (auto code = app::ParseOptions(argc, argv, scenes).exitCode) return *code;
        std::fputs(app::kNoDisplayHelp, stderr);
        return 1;
    }
    // The web view shares OpenGL contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    desktop::RegisterMessageScheme();  // before Qt WebEngine starts
    QApplication qt(argc, argv);  // takes Qt's own options out of argv
    const app::ParsedOptions parsed = app::ParseOptions(argc, argv, scenes);
    if (parsed.exitCode) return *parsed.exitCode;
    const app::AppOptions& o = parsed.options;
    QApplication::setFont(desktop::theme::Font(14));

    const EnvLookup env = processEnvironment();
    // A flow is read whole before anything starts: a line that is no step ends here.
    const std::optional<std::vector<flow::Step>> flowSteps = ReadFlowSteps(o, env);
    if (!flowSteps) return 2;
    app::PlatformOptions platformOptions;
    platformOptions.logFile = LogFile(o, env);
    platformOptions.camera = o.camera;
    app::RealPlatform platform(platformOptions);
    if (!o.key.empty()) mydata().ftest = {o.title1, o.title2, o.key, o.type, ""};
    desktop::DesktopDevice device(platform.log);

    // A flow may switch the camera between screens.
    auto cameras = std::make_shared<flow::CameraQueue>(platform.settings.camera);
    Services services =
        platform.services(device, desktop::MakeCameraFactory([cameras] { return cameras->next(); }, platform.log));
    SceneRegistry registry = app::AllScenes(platform.outbox.get());
    desktop::ShellOptions shell;
    shell.firstScene = o.scene.empty() ? desktop::DefaultFirstScene(registry) : o.scene;
    if (!registry.has(shell.firstScene)) {
        std::fprintf(stderr, "zenvor: no scene named \"%s\"\n", shell.firstScene.c_str());
        return 2;
    }
    shell.screenshot = o.screenshot;
    shell.screenshotWhen = app::ScanResultShown;
    shell.seconds = o.seconds;

    // The sign-in screen's web view lies over the shell's scene view.
    desktop::DesktopShell* shellWindow = nullptr;
    services.webView = desktop::MakeWebViewFactory(
        [&shellWindow]() -> QWidget* { return shellWindow ? &shellWindow->view() : nullptr; },
        device, platform.log);
    desktop::DesktopShell window(services, device, std::move(registry), shell);
    shellWindow = &window;
    window.finished = [](int code) { QCoreApplication::exit(code); };
    // As a new process would: the shared state anew, the stored preferences kept.
    const auto relaunch = [&platform, &window, first = shell.firstScene] {
        ResetMyData(platform.settings);
        window.engine().loadScene(first);
    };
    const std::unique_ptr<flow::FlowRunner> flow =
        o.flow.empty() ? nullptr : StartFlow(o, *flowSteps, window, cameras, relaunch, platform.networkSwitch);
    window.start();
    const int code = QApplication::exec();
    platform.preferences->flush();
    return code;
}
