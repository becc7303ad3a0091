#pragma once
// A flow: the steps a user takes through the window, one per line, read from a text
// file (docs/flows.md). Reading checks every line, expands ${NAME} from the
// environment and inlines runFlow files, so a flow that starts has no syntax left
// to fail on.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stores/user_folders.h"

namespace zenvor::flow {

enum class StepKind {
    TapOn,             // tap the control at a widget found by name or text
    InputText,         // tap a text input, type the text, press Enter
    Back,              // the back key
    WaitForScene,      // the current scene has this name
    WaitFor,           // a widget is shown (long time-out)
    AssertVisible,     // a widget is shown (short time-out)
    AssertNotVisible,  // no such widget is shown
    Camera,            // the cameras opened from now on read these files or folders in turn
    TakeScreenshot,    // the window saved as a PNG
    LaunchApp,         // the application starts again: stored preferences stay, the rest is new
    Network,           // the device goes offline ("off") or back online ("on")
};

struct Step {
    StepKind kind;
    std::string target;  // widget name, path or text; scene name; file
    std::string text;    // InputText: what to type
    std::vector<std::string> sources;  // Camera: the files or folders, in turn
    double timeoutSeconds = 0;
    std::string file;    // where the step was written, for messages
    int line = 0;
    std::string written; // the line as written
};

// Default time-outs in seconds.
inline constexpr double kShortTimeout = 5;   // tapOn, inputText, assert...
inline constexpr double kLongTimeout = 20;   // waitFor, waitForScene

// A line that is no step: "file:line: why".
class FlowSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Steps of `text`; `file` names it in messages, `folder` anchors relative paths
// (camera, runFlow). Throws FlowSyntaxError.
std::vector<Step> ParseFlow(std::string_view text, const std::string& file,
                            const std::filesystem::path& folder, const EnvLookup& env);
// The steps of a flow file. Throws FlowSyntaxError (also when it cannot be read).
std::vector<Step> ReadFlow(const std::filesystem::path& file, const EnvLookup& env);

}  // namespace zenvor::flow
