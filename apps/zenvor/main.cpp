// zenvor: the desktop application. Wires the real platform to the screens and runs
// the window's frame loop.
#include <cstdio>
#include <filesystem>
#include <memory>

#include <QApplication>

#include "app_options.h"
#include "app_scenes.h"
#include "platform/desktop/camera_factory.h"
#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/theme.h"
#include "platform/engine/assets.h"
#include "platform/net/curl_http_client.h"
#include "platform/stores/seeded_random.h"
#include "platform/stores/spd_log.h"
#include "platform/stores/stored_preferences.h"
#include "platform/stores/system_clock.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace {

using namespace zenvor;

SpdLogOptions LogOptions(const app::AppOptions& o, const EnvLookup& env) {
    SpdLogOptions log;
    if (o.logFile != "-") log.file = o.logFile.empty() ? SpdLog::defaultFile(env) : std::filesystem::path(o.logFile);
    if (!log.file.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(log.file.parent_path(), ignored);
        std::fprintf(stderr, "zenvor: log in %s\n", log.file.string().c_str());
    }
    return log;
}

// $XDG_DATA_HOME/zenvor, else ~/.local/share/zenvor.
std::filesystem::path DataFolder(const EnvLookup& env) {
    auto folder = detail::xdgFolder(env, "XDG_DATA_HOME", ".local/share") / "zenvor";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    // The web view shares OpenGL contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);  // takes Qt's own options out of argv
    const app::ParsedOptions parsed = app::ParseOptions(argc, argv);
    if (parsed.exitCode) return *parsed.exitCode;
    const app::AppOptions& o = parsed.options;
    QApplication::setFont(desktop::theme::Font(14));

    const EnvLookup env = processEnvironment();
    SpdLog log(LogOptions(o, env));
    const Settings settings = loadSettings(env, log);
    ResetMyData(settings);
    if (!o.key.empty()) mydata().ftest = {o.title1, o.title2, o.key, o.type, ""};
    std::unique_ptr<Preferences> preferences = openDefaultPreferences(log, env);
    SystemClock clock;
    SeededRandom random(clock);
    HttpOptions http;
    http.connectTimeoutMs = settings.httpConnectTimeoutMs;
    http.totalTimeoutMs = settings.httpTimeoutMs;
    CurlHttpClient client(http);
    desktop::DesktopDevice device(log);

    SceneRegistry registry = app::AllScenes();
    desktop::ShellOptions shell;
    shell.firstScene = o.scene.empty() ? desktop::DefaultFirstScene(registry) : o.scene;
    if (!registry.has(shell.firstScene)) {
        std::fprintf(stderr, "zenvor: no scene named \"%s\"\n", shell.firstScene.c_str());
        return 2;
    }
    shell.screenshot = o.screenshot;
    shell.screenshotWhen = app::ScanResultShown;
    shell.seconds = o.seconds;

    const std::string camera = o.camera.empty() ? settings.camera : o.camera;
    Services services{log, clock, random, *preferences, device, &client, &settings,
                      desktop::MakeCameraFactory(camera, log), Assets::locateFolder(),
                      DataFolder(env), nullptr};
    desktop::DesktopShell window(services, device, std::move(registry), shell);
    window.finished = [](int code) { QCoreApplication::exit(code); };
    window.start();
    const int code = QApplication::exec();
    preferences->flush();
    return code;
}
