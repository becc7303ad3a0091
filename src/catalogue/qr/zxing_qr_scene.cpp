// The desktop's QR screen: zxing-cpp linked into the program. A platform whose
// decoder is reached some other way registers the screen with its own factory.
#include "catalogue/qr/qr_screen.h"
#include "platform/camera/zxing_qr_decoder.h"

namespace zenvor {

void RegisterQrScene(SceneRegistry& registry) {
    RegisterQrScene(registry, [] { return std::make_unique<ZxingQrDecoder>(); });
}

}  // namespace zenvor
