#pragma once
// The browser's platform, as RealPlatform is the desktop's: every service a scene
// gets, on the page's JavaScript, from the start's configuration (web/BRIDGE.md §1).
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/browser/browser_device.h"
#include "platform/browser/browser_http_client.h"
#include "platform/browser/browser_push_client.h"
#include "platform/engine/services.h"
#include "platform/net/network_switch.h"
#include "platform/stores/installation_push_client.h"
#include "platform/stores/system_clock.h"
#include "platform/stores/system_random.h"
#include "platform/stores/user_folders.h"
#include "outbox/outbox_service.h"
#include "state/settings.h"

namespace zenvor::browser {

struct StartConfig {
    std::map<std::string, std::string> env;  // what the desktop reads from the environment
    std::filesystem::path dataFolder = "/data";
    std::filesystem::path assetsFolder = "/assets";
    std::map<std::string, std::string> credentials;  // unsealed by the page
    bool credentialsProtected = true;
};

// The start's JSON; throws std::invalid_argument with a readable reason.
StartConfig ParseStartConfig(const std::string& json);

class BrowserPlatform {
public:
    explicit BrowserPlatform(StartConfig config);

    // The services a scene gets; the outbox opens with the first call.
    Services services();

    StartConfig config;
    ConsoleLog log;
    Settings settings;
    std::unique_ptr<Preferences> preferences;
    SystemClock clock;
    SystemRandom random;
    BrowserHttpClient http;
    BrowserNetworkStatus network;
    NetworkSwitch networkSwitch{http, network};
    BrowserDevice device;
    InstallationPushClient installationPush{*preferences, random};
    BrowserPushClient push{installationPush};  // the browser's push service, else the stand-in
    std::unique_ptr<outbox::OutboxService> outbox;  // one per page: none sent twice at once
};

// Looks names up in the start's env only: the page has no process environment.
EnvLookup ConfigEnvironment(const std::map<std::string, std::string>& env);

}  // namespace zenvor::browser
