#pragma once
// Every scene of the application, for any shell: the desktop's and the browser's
// register the same scenes and differ only in the QR decoder they hand the QR screen.
#include "platform/engine/scene_registry.h"
#include "platform/qr.h"

namespace zenvor::app {

void RegisterAllScenes(SceneRegistry& registry, QrDecoderFactory qrDecoder);

}  // namespace zenvor::app
