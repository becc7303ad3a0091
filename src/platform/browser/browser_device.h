#pragma once
// Device, NetworkStatus and Log in the page: vibration, the screen Wake Lock, the
// viewport's size and orientation, navigator.onLine, and the console.
#include "platform/device.h"
#include "platform/log.h"
#include "platform/network.h"

namespace zenvor::browser {

class BrowserDevice final : public Device {
public:
    BrowserDevice() { viewportChanged(); }
    // A phone's short buzz.
    void vibrate() override;
    void setKeepAwake(bool on) override;
    void quit() override;
    void openUrl(const std::string& url) override;
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    ScreenOrientation orientation() const override { return orientation_; }

    // The page said the viewport changed; read it again.
    void viewportChanged();
    bool quitAsked() const { return quitAsked_; }

private:
    int width_ = 0;
    int height_ = 0;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    bool quitAsked_ = false;
};

// navigator.onLine, read once at the start and then kept up by the page's events.
class BrowserNetworkStatus final : public NetworkStatus {
public:
    BrowserNetworkStatus();
    bool isReachable() const override { return online_; }
    void set(bool online) { online_ = online; }

private:
    bool online_ = true;
};

// Lines to the page's print (info) and printErr (errors), which go to the console.
class ConsoleLog final : public Log {
public:
    void info(std::string_view line) override;
    void error(std::string_view line) override;
};

}  // namespace zenvor::browser
