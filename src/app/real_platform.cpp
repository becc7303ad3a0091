/*
 * Wires the process-wide objects together and hands them to scenes as a Services value.
 * Construction loads the settings, and the HTTP client takes its limits from them. A later
 * services call chooses the camera factory, creates the data folder and attaches the one outbox.
 */
#include "app/real_platform.h"

#include "app/all_scenes.h"
#include "catalogue/database_location.h"
#include "platform/camera/opencv_camera_source.h"
#include "platform/camera/zxing_qr_decoder.h"
#include "platform/engine/assets.h"
#include "platform/stores/stored_preferences.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"

namespace zenvor::app {
namespace {

// A camera named in the options wins over the one the environment settings give.
Settings loadWithOverrides(Log& log, const PlatformOptions& options) {
    Settings s = loadSettings(processEnvironment(), log);
    if (!options.camera.empty()) s.camera = options.camera;
    return s;
}

HttpOptions httpOptions(const Settings& s) {
    HttpOptions o;
    o.connectTimeoutMs = s.httpConnectTimeoutMs;
    o.totalTimeoutMs = s.httpTimeoutMs;
    o.maxReplyBytes = s.httpMaxReplyBytes;
    return o;
}

}  // namespace

// Members are built in the order the header declares them: log must precede settings and
// preferences, and settings must precede http, because each is used to build the later ones.
RealPlatform::RealPlatform(PlatformOptions options)
    : log(SpdLogOptions{options.logFile, options.quietLog}),
      settings(loadWithOverrides(log, options)),
      preferences(openDefaultPreferences(log)),
      http(httpOptions(settings)) {
    ResetMyData(settings);
}

Services RealPlatform::services(Device& device, CameraFactory camera) {
    // The factory captures this, so it must not be called after the platform is gone.
    if (!camera) {
        // A scene's layout asks for a frame size; the setting says where frames come from.
        camera = [this](const CameraSettings& requested) {
            CameraSettings s = requested;
            s.source = settings.camera;
            return std::make_unique<OpenCvCameraSource>(s, log);
        };
    }
    const std::filesystem::path data = UserDataFolder(processEnvironment());
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    Services s{log,    clock, random, *preferences, device, &networkSwitch, &settings, camera,
               Assets(), data, nullptr, {}, &push, &networkSwitch};
    // Created on the first call only; later calls attach the same object, even when they bring
    // another device or camera.
    if (!outbox) outbox = std::make_unique<outbox::OutboxService>(s);
    outbox::AttachOutbox(s, *outbox);
    return s;
}

void RegisterAllScenes(SceneRegistry& registry, outbox::OutboxService* outbox) {
    RegisterAllScenes(registry, outbox, [] { return std::make_unique<ZxingQrDecoder>(); });
}

}  // namespace zenvor::app
