#pragma once
// The real platform a main wires to the core: the log, stored preferences, clock,
// random source, settings, HTTP client and camera, with every scene registered.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/scene_registry.h"
#include "platform/engine/services.h"
#include "platform/net/curl_http_client.h"
#include "platform/net/network_switch.h"
#include "platform/netstatus/interface_network_status.h"
#include "platform/push.h"
#include "platform/stores/installation_push_client.h"
#include "platform/stores/system_random.h"
#include "platform/stores/spd_log.h"
#include "outbox/outbox_service.h"
#include "platform/stores/system_clock.h"
#include "state/settings.h"

namespace zenvor::app {

struct PlatformOptions {
    // Diagnostic log file; empty writes to standard error.
    std::filesystem::path logFile;
    // Only errors reach the log.
    bool quietLog = false;
    // Camera source instead of the configured one; empty keeps the setting.
    std::string camera;
};

class RealPlatform {
public:
    explicit RealPlatform(PlatformOptions options = {});

    // The services a scene gets; `device` belongs to the shell. Without a camera
    // factory of the shell's, the configured source opens through OpenCV. The
    // outbox opens with the first call and is drained by the engine's frame loop;
    // register the scenes after it, so that they get it.
    Services services(Device& device, CameraFactory camera = {});

    SpdLog log;
    Settings settings;
    std::unique_ptr<Preferences> preferences;
    SystemClock clock;
    SystemRandom random;  // draws the device identifier, which must not be guessable
    CurlHttpClient http;
    InstallationPushClient push{*preferences, random};  // no push service on the desktop
    InterfaceNetworkStatus network;
    NetworkSwitch networkSwitch{http, network};  // what scenes get: a flow may take the device offline
    std::unique_ptr<outbox::OutboxService> outbox;  // one per process: none sent twice at once
};

// Every scene this build has, under its scene name, the QR screen on zxing-cpp; the
// screens that keep or follow results waiting to be sent get `outbox` (nullptr:
// results not sent are not kept).
void RegisterAllScenes(SceneRegistry& registry, outbox::OutboxService* outbox);

}  // namespace zenvor::app
