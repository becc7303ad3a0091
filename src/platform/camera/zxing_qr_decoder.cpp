/*
 * Looks for a QR code in the frames it is polled with, but only between start() and stop(). The
 * first hit is latched, and later frames are skipped until resetFound() is called.
 */
#include "platform/camera/zxing_qr_decoder.h"

#include <optional>
#include <stdexcept>

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

namespace zenvor {

std::optional<std::string> decodeQrCode(const cv::Mat& picture) {
    if (picture.empty()) return std::nullopt;
    if (picture.depth() != CV_8U || (picture.channels() != 4 && picture.channels() != 1))
        throw std::invalid_argument("decodeQrCode: expects an 8-bit RGBA or grey picture");
    const auto format = picture.channels() == 4 ? ZXing::ImageFormat::RGBX : ZXing::ImageFormat::Lum;
    // The view borrows the picture's pixels. step[0] is the distance between rows in bytes, so
    // rows with padding are read correctly.
    ZXing::ImageView view(picture.ptr<uint8_t>(), picture.cols, picture.rows, format,
                          static_cast<int>(picture.step[0]));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return ZXing::TextUtfEncoding::ToUtf8(result.text());
}

void ZxingQrDecoder::poll(const cv::Mat* rgbaFrame) {
    if (!working_ || found_ || rgbaFrame == nullptr || rgbaFrame->empty()) return;
    auto text = decodeQrCode(*rgbaFrame);
    if (!text) return;
    // Set before the handler runs, so a handler that calls resetFound() has the last word.
    found_ = true;
    if (onCodeFound_) onCodeFound_(*text);
}

}  // namespace zenvor
