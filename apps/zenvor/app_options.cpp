/*
 * Turns the desktop application's arguments into AppOptions with CLI11, and answers two questions
 * about the raw arguments: whether they ask for help or the version, and whether a window could be
 * shown. Those two scan argv by hand and use neither Qt nor CLI11, so they can be asked before
 * either is set up. The environment comes in as a function, so the display check reads no global
 * state itself.
 */
#include "app_options.h"

#include <CLI/CLI.hpp>

#include "cli_usage.h"

namespace zenvor::app {

namespace {

// Wraps the names for the help's footer at 78 columns. The heading takes 19, so a first name of 58
// letters still fits (19 + 58 + 1 = 78) and one of 59 starts a new line.
std::string SceneList(const std::vector<std::string>& scenes) {
    std::string list = "Scenes for --scene:";
    std::size_t column = list.size();
    for (const std::string& name : scenes) {
        if (column + name.size() + 1 > 78) {
            list += "\n ";
            column = 1;
        }
        list += " " + name;
        column += name.size() + 1;
    }
    return list;
}

}  // namespace

bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version") return true;
    }
    return false;
}

bool HasDisplay(int argc, char** argv,
                const std::function<std::optional<std::string>(std::string_view)>& env) {
    std::string platform = env("QT_QPA_PLATFORM").value_or("");
    // Stops one short of the end so that argv[i + 1] exists. The argument overrides the variable,
    // and the last of several wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-platform") platform = argv[i + 1];
    // A variable that is set but empty counts as not set.
    const auto set = [&env](std::string_view name) { return !env(name).value_or("").empty(); };
    // Compared by prefix, because a platform name can have a longer form: "wayland-egl" needs
    // WAYLAND_DISPLAY too.
    if (platform.starts_with("xcb")) return set("DISPLAY");
    if (platform.starts_with("wayland")) return set("WAYLAND_DISPLAY");
    if (!platform.empty()) return true;  // offscreen, vnc, eglfs and the like need none
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

const char* const kNoDisplayHelp =
    "zenvor: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not\n"
    "set). Run it in a desktop session, over ssh -X, or under xvfb-run; with\n"
    "QT_QPA_PLATFORM=offscreen it runs with a window no one sees (for --flow and\n"
    "--screenshot). zenvor-scan and zenvor-headless read sheets without a window.\n";

ParsedOptions ParseOptions(int argc, char** argv, const std::vector<std::string>& scenes) {
    ParsedOptions parsed;
    // A reference, not a copy: CLI11 writes into the variables bound below, and they must be the
    // fields of the struct that is returned.
    AppOptions& o = parsed.options;
    CLI::App cli("Zenvor: read optical answer forms with the camera");
    cli.add_option("--camera", o.camera,
                   "camera device number, video file, image or folder of images "
                   "(default: the camera setting)");
    cli.add_option("--scene", o.scene, "first scene (default: menu); the names are listed below");
    cli.add_option("--screenshot", o.screenshot,
                   "save the window as a PNG once the scanning screen shows a result "
                   "(or when --seconds run out), then quit");
    cli::AddVersionFlag(cli, "zenvor");
    cli.add_option("--seconds", o.seconds, "quit after this many seconds")
        ->check(cli::NumberIn(0.01, 86400));
    cli.add_option("--log", o.logFile, "log file, or - for standard error (default: the state folder)");
    cli.add_option("--key", o.key, "answer key the scanning screen grades against");
    cli.add_option("--type", o.type, "wrong answers that cancel one correct answer (0: none)")
        ->check(cli::WholeNumberIn(0, 100));
    cli.add_option("--title1", o.title1, "test heading on the result panel");
    cli.add_option("--title2", o.title2, "test name on the result panel");
    cli.add_option("--flow", o.flow,
                   "run this flow through the window and end: 0 when every step held, "
                   "1 with the failing line otherwise (docs/flows.md)")
        ->check(CLI::ExistingFile);
    cli.add_option("--shots", o.shots, "folder for the flow's screenshots (default: the current one)");
    cli.footer(SceneList(scenes));
    // A wrong command line shows the whole usage: the options are what the user needs.
    cli.failure_message(CLI::FailureMessage::help);
    parsed.exitCode = cli::ParseOrExit(cli, argc, argv);
    return parsed;
}

}  // namespace zenvor::app
