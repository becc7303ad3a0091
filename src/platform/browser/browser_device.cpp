/*
 * Forwards device requests to the page and log lines to the standard streams. Screen size and
 * orientation are answered from a copy that changes only when viewportChanged runs.
 */
#include "platform/browser/browser_device.h"

#include <cstdio>
#include <string>

#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

// How long one vibration lasts; a phone's key-press buzz.
constexpr int kVibrationMs = 200;

// Matches against OrientationName, so the spellings live in one place; an unknown name falls back
// to Portrait.
ScreenOrientation OrientationByName(const std::string& name) {
    for (auto o : {ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown,
                   ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight}) {
        if (OrientationName(o) == name) return o;
    }
    return ScreenOrientation::Portrait;
}

}  // namespace

void BrowserDevice::vibrate() { page::vibrate(kVibrationMs); }
void BrowserDevice::setKeepAwake(bool on) { page::keepAwake(on); }

void BrowserDevice::quit() {
    // Set before the page is told, so quitAsked() is already true if the page reacts during the
    // call.
    quitAsked_ = true;
    page::quit();
}

void BrowserDevice::openUrl(const std::string& url) { page::openUrl(url); }

void BrowserDevice::viewportChanged() {
    width_ = page::screenWidth();
    height_ = page::screenHeight();
    orientation_ = OrientationByName(page::orientation());
}

BrowserNetworkStatus::BrowserNetworkStatus() : online_(page::online()) {}

void ConsoleLog::info(std::string_view line) {
    // A string_view need not end in a null character, so the length is passed explicitly.
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

void ConsoleLog::error(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace zenvor::browser
