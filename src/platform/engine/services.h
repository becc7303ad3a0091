#pragma once
// What a scene is given when it is made: the platform's boundaries, as plain
// references and pointers. The shell (or a test) owns every object named here.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/camera.h"
#include "platform/engine/assets.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/preferences.h"
#include "platform/push.h"
#include "platform/webview.h"

namespace zenvor {

class SceneHost;
struct Settings;  // the configuration (state/settings.h); scenes above the engine read it

// Opens a camera source with the scene's requested settings; may return nullptr
// when the platform has no camera.
using CameraFactory = std::function<std::unique_ptr<CameraSource>(const CameraSettings&)>;

struct Services {
    Log& log;
    Clock& clock;
    Random& random;
    Preferences& preferences;
    Device& device;
    HttpClient* http = nullptr;       // nullptr: this run has no network
    const Settings* settings = nullptr;  // nullptr: the built-in defaults
    CameraFactory camera;             // empty: no camera
    Assets assets;                    // layouts, pictures and the packaged database
    std::filesystem::path dataFolder; // the user's writable data folder
    SceneHost* host = nullptr;        // set by the engine for the scenes it makes
    WebViewFactory webView;           // empty: no embedded web view on this platform
    PushClient* push = nullptr;       // nullptr: no push-messaging client
    const NetworkStatus* network = nullptr;  // nullptr: taken as always reachable
    // The application's own work of each frame, run by the engine whatever the scene
    // (after the HTTP client's poll); empty: none.
    std::function<void()> everyFrame = {};
};

}  // namespace zenvor
