#pragma once
// QrDecoder on zxing-cpp.
#include <optional>
#include <string>

#include "platform/qr.h"

namespace zenvor {

class ZxingQrDecoder final : public QrDecoder {
public:
    void setOnCodeFound(CodeFound handler) override { onCodeFound_ = std::move(handler); }
    void start() override { working_ = true; }
    void stop() override { working_ = false; }
    bool isWorking() const override { return working_; }
    bool codeFound() const override { return found_; }
    void resetFound() override { found_ = false; }
    void poll(const cv::Mat* rgbaFrame) override;

private:
    CodeFound onCodeFound_;
    bool working_ = false;
    bool found_ = false;
};

// The text of the QR code in an 8-bit RGBA (or grey) picture, or nothing.
std::optional<std::string> decodeQrCode(const cv::Mat& picture);

}  // namespace zenvor
