#pragma once
// The desktop's cameras: OpenCV over a device number, a video, an image or a folder.
#include <functional>
#include <string>

#include "platform/engine/services.h"
#include "platform/log.h"

namespace zenvor::desktop {

// Scenes that ask for the default camera get `source` (the --camera option or the
// camera setting); a scene that names a device keeps its own. Videos and folders
// start again at their end, so a sample keeps the preview going, and videos play
// at their own frame rate whatever the window's.
CameraFactory MakeCameraFactory(std::string source, Log& log);
// The same, asking `source` whenever a camera opens, so it can change during a run.
CameraFactory MakeCameraFactory(std::function<std::string()> source, Log& log);

// The settings a scene's request is opened with.
CameraSettings DesktopCameraSettings(CameraSettings requested, const std::string& source);

}  // namespace zenvor::desktop
