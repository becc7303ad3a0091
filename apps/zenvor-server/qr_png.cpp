#include "qr_png.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zenvor::server {

std::string qrPng(const std::string& text, int size) {
    // Encoded one pixel per module, then scaled by whole pixels with the
    // standard quiet zone of four modules, so every module stays square and sharp.
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(0);
    ZXing::BitMatrix bits = writer.encode(text, 1, 1);
    constexpr int quiet = 4;
    const int modules = bits.width() + 2 * quiet;
    const int scale = std::max(1, (size + modules - 1) / modules);
    cv::Mat image(modules * scale, modules * scale, CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                image(cv::Rect((x + quiet) * scale, (y + quiet) * scale, scale, scale)).setTo(0);
    std::vector<unsigned char> png;
    if (!cv::imencode(".png", image, png)) throw std::runtime_error("PNG encoding failed");
    return std::string(png.begin(), png.end());
}

}  // namespace zenvor::server
