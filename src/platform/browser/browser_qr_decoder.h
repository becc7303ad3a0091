#pragma once
// QrDecoder on the page's zxing-cpp (its WebAssembly build): a frame is handed over
// and the text comes back between frames; the next frame goes only after the answer,
// so one decode runs at a time. A code is reported in the frame after it was found,
// inside the screen's own poll, as the desktop's decoder reports it.
#include <optional>
#include <string>

#include "platform/qr.h"

namespace zenvor::browser {

class BrowserQrDecoder final : public QrDecoder {
public:
    BrowserQrDecoder();
    ~BrowserQrDecoder() override;
    BrowserQrDecoder(const BrowserQrDecoder&) = delete;
    BrowserQrDecoder& operator=(const BrowserQrDecoder&) = delete;

    void setOnCodeFound(CodeFound handler) override { onCodeFound_ = std::move(handler); }
    void start() override { working_ = true; }
    void stop() override { working_ = false; }
    bool isWorking() const override { return working_; }
    bool codeFound() const override { return found_; }
    void resetFound() override;
    void poll(const cv::Mat* rgbaFrame) override;

    // The page's answer (exports.cpp); "" when the frame held no code.
    void answered(std::string text);
    static BrowserQrDecoder* find(int id);

private:
    int id_ = 0;
    CodeFound onCodeFound_;
    bool working_ = false;
    bool found_ = false;
    bool waiting_ = false;             // a frame is with the page
    std::optional<std::string> text_;  // found, to be reported in the next poll
    cv::Mat sent_;                     // a continuous copy when the frame is not
};

QrDecoderFactory MakeBrowserQrDecoderFactory();

}  // namespace zenvor::browser
