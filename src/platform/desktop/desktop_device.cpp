/*
 * Carries out a scene's device requests on the desktop through log lines, flags and two
 * replaceable callbacks. The flags are only recorded here, and whoever runs the frames has to ask
 * for them. The screen size told to scenes is derived from the window's, and the orientation from
 * that screen size.
 */
#include "platform/desktop/desktop_device.h"

#include <algorithm>
#include <cmath>

#include <QDesktopServices>

namespace zenvor::desktop {

DesktopDevice::DesktopDevice(Log& log)
    : openExternally([](const QUrl& url) { return QDesktopServices::openUrl(url); }), log_(log) {}

void DesktopDevice::vibrate() {
    ++vibrations_;
    log_.info("Device: vibrate");
    if (onVibrate) onVibrate();
}

void DesktopDevice::setKeepAwake(bool on) {
    if (on == keepAwake_) return;
    keepAwake_ = on;
    log_.info(on ? "Device: keep the screen awake" : "Device: the screen may sleep");
}

void DesktopDevice::quit() {
    quitRequested_ = true;
    log_.info("Device: quit");
}

void DesktopDevice::openUrl(const std::string& url) {
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Addresses come from servers and pages: nothing but web pages leaves the application.
    if (!address.isValid() || (scheme != "http" && scheme != "https")) {
        log_.error("Device: not opening \"" + url + "\": only http and https addresses open");
        return;
    }
    log_.info("Device: opening " + url + " in the browser");
    if (!openExternally || !openExternally(address))
        log_.error("Device: the system browser did not open " + url);
}

ScreenOrientation DesktopDevice::orientation() const {
    // A square window counts as portrait.
    return screenHeight_ >= screenWidth_ ? ScreenOrientation::Portrait
                                         : ScreenOrientation::LandscapeLeft;
}

void DesktopDevice::setWindowSize(int width, int height) {
    // A side of 0 would make the division below fail, so the last usable size stays.
    if (width <= 0 || height <= 0) return;
    // Both sides get the same factor: a 450 x 800 window has 1080 / 450 = 2.4 and becomes 1080 x
    // 1920.
    const double perPixel = static_cast<double>(kReferenceShortSide) / std::min(width, height);
    screenWidth_ = static_cast<int>(std::lround(width * perPixel));
    screenHeight_ = static_cast<int>(std::lround(height * perPixel));
}

}  // namespace zenvor::desktop
