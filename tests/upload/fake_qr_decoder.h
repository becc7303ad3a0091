#pragma once
// A QR decoder for screen tests: reports the code a test hands it, as the real one
// would, only while working and with no code pending.
#include <string>

#include "platform/qr.h"

namespace zenvor::testing {

class FakeQrDecoder final : public QrDecoder {
public:
    void setOnCodeFound(CodeFound handler) override { handler_ = std::move(handler); }
    void start() override { working_ = true; ++starts; }
    void stop() override { working_ = false; ++stops; }
    bool isWorking() const override { return working_; }
    bool codeFound() const override { return found_; }
    void resetFound() override { found_ = false; ++resets; }
    void poll(const cv::Mat* frame) override {
        if (frame != nullptr) ++framesSeen;
        if (!working_ || found_ || frame == nullptr || pending.empty()) return;
        found_ = true;
        const std::string text = std::move(pending);
        pending.clear();
        if (handler_) handler_(text);
    }

    std::string pending;  // the code the next frame "shows"
    int framesSeen = 0, starts = 0, stops = 0, resets = 0;
    bool subscribed() const { return static_cast<bool>(handler_); }

private:
    CodeFound handler_;
    bool working_ = false;
    bool found_ = false;
};

}  // namespace zenvor::testing
