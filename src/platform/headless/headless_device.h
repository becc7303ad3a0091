/*
 * Answers screen questions from values fixed at construction and turns each device action into a
 * counter or a list entry that tests read, with no real effect.
 */
#pragma once
// A device with a fixed screen that records what it was asked to do.
#include <string>
#include <vector>

#include "platform/device.h"

namespace zenvor {

class HeadlessDevice final : public Device {
public:
    // Orientation is not derived from the sizes, so a landscape test passes all three.
    explicit HeadlessDevice(int width = 1080, int height = 1920,
                            ScreenOrientation orientation = ScreenOrientation::Portrait)
        : width_(width), height_(height), orientation_(orientation) {}

    void vibrate() override { ++vibrations; }
    void setKeepAwake(bool on) override {
        keepAwake = on;
        // Keeps repeated calls in order, while keepAwake holds just the last setting.
        keepAwakeCalls.push_back(on);
    }
    void quit() override { ++quits; }
    void openUrl(const std::string& url) override { openedUrls.push_back(url); }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    ScreenOrientation orientation() const override { return orientation_; }

    int vibrations = 0;
    bool keepAwake = false;
    std::vector<bool> keepAwakeCalls;
    int quits = 0;
    std::vector<std::string> openedUrls;

private:
    int width_;
    int height_;
    ScreenOrientation orientation_;
};

}  // namespace zenvor
