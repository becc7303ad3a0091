#pragma once
// The desktop application's command line.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor::app {

struct AppOptions {
    std::string camera;      // device number, video, image or folder; empty: the camera setting
    std::string scene;       // first scene; empty: the default one
    std::string screenshot;  // PNG written once the scanning screen shows a result
    double seconds = 0;      // > 0: end after this many seconds
    std::string logFile;     // empty: the state folder's zenvor.log; "-": standard error
    // The test the scanning screen grades when no QR lookup chose one (empty key: none).
    std::string key;         // answer key, one letter A-E per question
    int type = 0;            // wrong answers that cancel one correct answer
    std::string title1 = "Deneme Sınavı";
    std::string title2;
    std::filesystem::path flow;   // a flow to run through the window; empty: none
    std::filesystem::path shots;  // where a flow's screenshots go; empty: the current folder
};

// The options, or the exit code when the command line asks for help or is wrong
// (CLI11 has printed why).
struct ParsedOptions {
    AppOptions options;
    std::optional<int> exitCode;
};

// `scenes` are the scene names this build has, listed in the help.
ParsedOptions ParseOptions(int argc, char** argv, const std::vector<std::string>& scenes);

// The command line asks for the help or the version (which need no display).
bool AsksForHelp(int argc, char** argv);

// Whether Qt finds somewhere to show a window: the platform named by -platform or
// QT_QPA_PLATFORM (xcb needs DISPLAY, wayland WAYLAND_DISPLAY), else an X11 or
// Wayland display. Without one Qt aborts, so the caller says what to do instead.
bool HasDisplay(int argc, char** argv,
                const std::function<std::optional<std::string>(std::string_view)>& env);

// What to do when there is no display, for standard error.
extern const char* const kNoDisplayHelp;

}  // namespace zenvor::app
