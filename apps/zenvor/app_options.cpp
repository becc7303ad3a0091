#include "app_options.h"

#include <CLI/CLI.hpp>

namespace zenvor::app {

ParsedOptions ParseOptions(int argc, char** argv) {
    ParsedOptions parsed;
    AppOptions& o = parsed.options;
    CLI::App cli("Zenvor: read optical answer forms with the camera");
    cli.add_option("--camera", o.camera,
                   "camera device number, video file, image or folder of images "
                   "(default: the camera setting)");
    cli.add_option("--scene", o.scene, "first scene (default: menu, or optik_oku without it)");
    cli.add_option("--screenshot", o.screenshot,
                   "save the window as a PNG once the scanning screen shows a result "
                   "(or when --seconds run out), then quit");
    cli.add_option("--seconds", o.seconds, "quit after this many seconds")
        ->check(CLI::PositiveNumber);
    cli.add_option("--log", o.logFile, "log file, or - for standard error (default: the state folder)");
    cli.add_option("--key", o.key, "answer key the scanning screen grades against");
    cli.add_option("--type", o.type, "wrong answers that cancel one correct answer (0: none)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--title1", o.title1, "test heading on the result panel");
    cli.add_option("--title2", o.title2, "test name on the result panel");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        parsed.exitCode = cli.exit(e);
    }
    return parsed;
}

}  // namespace zenvor::app
