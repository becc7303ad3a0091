/*
 * Builds factories that merge a scene's camera request with the configured source and open the
 * result through OpenCV.
 */
#include "platform/desktop/camera_factory.h"

#include "platform/camera/opencv_camera_source.h"

namespace zenvor::desktop {

CameraSettings DesktopCameraSettings(CameraSettings requested, const std::string& source) {
    // A request that still holds the default source counts as no choice, even if the scene set
    // that value itself. An empty configured source replaces nothing.
    if ((requested.source.empty() || requested.source == CameraSettings{}.source) && !source.empty())
        requested.source = source;
    requested.loop = true;
    requested.paceVideo = true;
    return requested;
}

CameraFactory MakeCameraFactory(std::string source, Log& log) {
    return MakeCameraFactory([source = std::move(source)] { return source; }, log);
}

CameraFactory MakeCameraFactory(std::function<std::string()> source, Log& log) {
    // The log is held by reference and must outlive the factory.
    return [source = std::move(source), &log](const CameraSettings& requested) {
        const CameraSettings settings = DesktopCameraSettings(requested, source());
        log.info("Camera: " + settings.source);
        return std::unique_ptr<CameraSource>(new OpenCvCameraSource(settings, log));
    };
}

}  // namespace zenvor::desktop
