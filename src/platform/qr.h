#pragma once
// QR Code decoder boundary: looks for a code in the camera frames the frame loop
// hands it, and reports each code it finds once.
#include <functional>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace zenvor {

class QrDecoder {
public:
    using CodeFound = std::function<void(const std::string& text)>;
    virtual ~QrDecoder() = default;

    // Called once per code found, with the decoded text (UTF-8).
    virtual void setOnCodeFound(CodeFound handler) = 0;
    // Starts and stops looking at frames.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isWorking() const = 0;
    // Set when a code has been reported; while set, no further code is reported.
    virtual bool codeFound() const = 0;
    // Clears the code-found state so that the next code is reported.
    virtual void resetFound() = 0;
    // Called by the frame loop with the current 8-bit RGBA frame, or nullptr when
    // there is none; decodes it while working and no code is pending.
    virtual void poll(const cv::Mat* rgbaFrame) = 0;
};

// Makes a decoder for a screen that looks for codes; each platform has its own.
using QrDecoderFactory = std::function<std::unique_ptr<QrDecoder>()>;

}  // namespace zenvor
