#pragma once
// Which screens this build has, and when the scanning screen has a result to show.
#include "platform/engine/engine.h"
#include "platform/engine/scene_registry.h"

namespace zenvor::app {

// Every scene the application offers.
SceneRegistry AllScenes();

// The current scene is the scanning screen and it has read a sheet.
bool ScanResultShown(Engine& engine);

}  // namespace zenvor::app
