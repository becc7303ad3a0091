/*
 * Sends camera frames to the page one at a time and reports the decoded text from poll(). A frame
 * sent sets waiting_, answered() clears it and stores the text, and the next poll() passes that to
 * the handler. After a find nothing more is sent until resetFound().
 */
#include "platform/browser/browser_qr_decoder.h"

#include "platform/browser/live_table.h"
#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

LiveTable<BrowserQrDecoder>& Decoders() {
    static LiveTable<BrowserQrDecoder> table;
    return table;
}

}  // namespace

BrowserQrDecoder* BrowserQrDecoder::find(int id) { return Decoders().find(id); }

BrowserQrDecoder::BrowserQrDecoder() { id_ = Decoders().add(this); }

BrowserQrDecoder::~BrowserQrDecoder() {
    if (waiting_) page::qrClose(id_);
    Decoders().remove(id_);
}

void BrowserQrDecoder::resetFound() {
    found_ = false;
    text_.reset();
}

void BrowserQrDecoder::poll(const cv::Mat* rgbaFrame) {
    if (text_ && working_ && !found_) {
        found_ = true;
        const std::string text = std::move(*text_);
        // State is settled before the handler runs, so it can call resetFound() or stop().
        text_.reset();
        if (onCodeFound_) onCodeFound_(text);
        return;
    }
    if (!working_ || found_ || waiting_ || rgbaFrame == nullptr || rgbaFrame->empty()) return;
    if (rgbaFrame->type() != CV_8UC4) return;
    const cv::Mat* frame = rgbaFrame;
    // The page gets no row stride, so rows must lie back to back.
    if (!rgbaFrame->isContinuous()) {
        rgbaFrame->copyTo(sent_);
        frame = &sent_;
    }
    waiting_ = true;
    page::qrDecode(id_, frame->data, frame->cols, frame->rows);
}

void BrowserQrDecoder::answered(std::string text) {
    // Cleared even when stopped, or no later frame would go out.
    waiting_ = false;
    if (!text.empty() && working_ && !found_) text_ = std::move(text);
}

QrDecoderFactory MakeBrowserQrDecoderFactory() {
    return [] { return std::make_unique<BrowserQrDecoder>(); };
}

}  // namespace zenvor::browser
