#pragma once
// Which screens this build has, and when the scanning screen has a result to show.
#include "platform/engine/engine.h"
#include "platform/engine/scene_registry.h"

namespace zenvor::outbox {
class OutboxService;
}

namespace zenvor::app {

// Every scene the application offers, those that keep results in `outbox`
// (nullptr: for their names only).
SceneRegistry AllScenes(outbox::OutboxService* outbox);

// The current scene is the scanning screen and it has read a sheet.
bool ScanResultShown(Engine& engine);

}  // namespace zenvor::app
