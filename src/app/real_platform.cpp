#include "app/real_platform.h"

#include "catalogue/database_location.h"
#include "contour_reader/optik_oku2.h"
#include "results/answer_sheet/optik_source.h"
#include "results/charts/chart_scene.h"
#include "results/reports/raporal.h"
#include "results/review/review_scene.h"
#include "results/score/hesapla_view.h"
#include "results/timer/gettime.h"
#include "screens/home/anasayfa.h"
#include "screens/pickers/catalogue_pickers.h"
#include "screens/places/place_pickers.h"
#include "catalogue/qr/qr_screen.h"
#include "platform/camera/opencv_camera_source.h"
#include "platform/engine/assets.h"
#include "platform/stores/stored_preferences.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"
#include "web/controller.h"

namespace zenvor::app {
namespace {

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

RealPlatform::RealPlatform(PlatformOptions options)
    : log(SpdLogOptions{options.logFile, options.quietLog}),
      settings(loadWithOverrides(log, options)),
      preferences(openDefaultPreferences(log)),
      http(httpOptions(settings)) {
    ResetMyData(settings);
}

Services RealPlatform::services(Device& device, CameraFactory camera) {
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
    if (!outbox) outbox = std::make_unique<outbox::OutboxService>(s);
    outbox::AttachOutbox(s, *outbox);
    return s;
}

void RegisterAllScenes(SceneRegistry& registry, outbox::OutboxService* outbox) {
    scan::RegisterScanScene(registry, outbox);
    RegisterQrScene(registry);
    web::RegisterWebScene(registry, outbox);
    contour::RegisterContourReaderScene(registry);
    RegisterHomeScene(registry);
    RegisterPlaceScenes(registry);
    pickers::RegisterPickerScenes(registry);
    answer_sheet::RegisterAnswerSheetScene(registry);
    RegisterReviewScene(registry);
    RegisterChartScene(registry);
    RegisterReportsScene(registry, outbox);
    RegisterScoreScene(registry);
    RegisterTimerScene(registry);
}

}  // namespace zenvor::app
