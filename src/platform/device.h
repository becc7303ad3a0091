#pragma once
// Device boundary: what a screen may ask of the phone (or the desktop window that
// stands in for it) besides camera, network and storage.
#include <string>
#include <string_view>

namespace zenvor {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

std::string_view OrientationName(ScreenOrientation orientation);

class Device {
public:
    virtual ~Device() = default;
    // One short vibration.
    virtual void vibrate() = 0;
    // While on, the screen neither dims nor sleeps.
    virtual void setKeepAwake(bool on) = 0;
    // Asks the application to end; the shell finishes the current frame first.
    virtual void quit() = 0;
    // Opens the address in the system browser, outside the application.
    virtual void openUrl(const std::string& url) = 0;
    // The screen's size in pixels, in its current orientation.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual ScreenOrientation orientation() const = 0;
};

inline std::string_view OrientationName(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    }
    return "Unknown";
}

}  // namespace zenvor
