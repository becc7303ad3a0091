#pragma once
// The Device boundary on the desktop: the window stands in for the phone's screen.
#include <functional>
#include <string>

#include <QUrl>

#include "platform/device.h"
#include "platform/log.h"

namespace zenvor::desktop {

class DesktopDevice final : public Device {
public:
    // The shorter side of the window counts as this many screen pixels, so that the
    // scenes, made for a 1080-pixel-wide phone, size their pictures alike.
    static constexpr int kReferenceShortSide = 1080;

    explicit DesktopDevice(Log& log);

    // A short visual pulse of the window's border, and a log line.
    void vibrate() override;
    // Logged when it changes; a desktop does not dim a window in use.
    void setKeepAwake(bool on) override;
    // Recorded; the shell ends after the current frame.
    void quit() override;
    // Only http and https addresses are handed to the system browser.
    void openUrl(const std::string& url) override;
    int screenWidth() const override { return screenWidth_; }
    int screenHeight() const override { return screenHeight_; }
    ScreenOrientation orientation() const override;

    // The window's size in logical pixels; the screen size follows from it.
    void setWindowSize(int width, int height);
    bool quitRequested() const { return quitRequested_; }
    bool keepAwake() const { return keepAwake_; }
    int vibrations() const { return vibrations_; }

    // Called on every vibration (the window flashes its border).
    std::function<void()> onVibrate;
    // Opens an address outside the application; QDesktopServices by default.
    std::function<bool(const QUrl&)> openExternally;

private:
    Log& log_;
    int screenWidth_ = kReferenceShortSide;
    int screenHeight_ = kReferenceShortSide * 16 / 9;
    bool quitRequested_ = false;
    bool keepAwake_ = false;
    int vibrations_ = 0;
};

}  // namespace zenvor::desktop
