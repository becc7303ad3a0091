/*
 * Fills a registry with the scenes and reads the scanning screen's finished flag, where a null
 * lookup counts as no result.
 */
#include "app_scenes.h"

#include "app/real_platform.h"
#include "scan/screen/scan_manager.h"

namespace zenvor::app {

SceneRegistry AllScenes(outbox::OutboxService* outbox) {
    SceneRegistry registry;
    RegisterAllScenes(registry, outbox);
    return registry;
}

bool ScanResultShown(Engine& engine) {
    const auto* scan = engine.currentScene<scan::ScanManager>();
    return scan != nullptr && scan->scanningIsFinished;
}

}  // namespace zenvor::app
