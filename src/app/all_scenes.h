#pragma once
// Every scene of the application, for any shell: the desktop's and the browser's
// register the same scenes and differ only in the QR decoder they hand the QR screen.
#include "platform/engine/scene_registry.h"
#include "platform/qr.h"

namespace zenvor::outbox {
class OutboxService;
}

namespace zenvor::app {

// The screens that keep or follow results waiting to be sent get `outbox` (nullptr:
// results not sent are not kept).
void RegisterAllScenes(SceneRegistry& registry, outbox::OutboxService* outbox, QrDecoderFactory qrDecoder);

}  // namespace zenvor::app
