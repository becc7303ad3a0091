/*
 * Checks the QR decoder against frames drawn in memory, so no camera or picture file is involved.
 * A frame goes in through poll and decoded text comes out through a callback, but only between
 * start and stop, and only while no earlier code is waiting for resetFound. The last test calls
 * the decoding function directly on part of a frame.
 */
#include "platform/camera/zxing_qr_decoder.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace zenvor {
namespace {

// A camera-sized RGBA frame with the QR code of `text` drawn on a white card.
cv::Mat frameWithQrCode(const std::string& text) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // No margin is asked for because the white border is added below, after scaling.
    writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(0);
    const ZXing::BitMatrix bits = writer.encode(text, 0, 0);
    const auto modules = ZXing::ToMatrix<uint8_t>(bits);
    // This only wraps the memory of `modules`, which must therefore live until resize has made its
    // own copy.
    cv::Mat code(modules.height(), modules.width(), CV_8UC1, const_cast<uint8_t*>(modules.data()));
    cv::Mat scaled;
    // Nearest-neighbour scaling keeps the edges hard, at four pixels a module. The 16-pixel border
    // is thus four modules wide, the quiet zone the QR standard asks for.
    cv::resize(code, scaled, cv::Size(), 4, 4, cv::INTER_NEAREST);
    cv::Mat padded;
    cv::copyMakeBorder(scaled, padded, 16, 16, 16, 16, cv::BORDER_CONSTANT, cv::Scalar(255));

    cv::Mat frame(480, 640, CV_8UC4, cv::Scalar(90, 110, 130, 255));
    cv::Mat card;
    cv::cvtColor(padded, card, cv::COLOR_GRAY2RGBA);
    card.copyTo(frame(cv::Rect(200, 100, card.cols, card.rows)));
    return frame;
}

struct Found {
    std::vector<std::string> texts;
    QrDecoder::CodeFound handler() {
        return [this](const std::string& t) { texts.push_back(t); };
    }
};

TEST(ZxingQrDecoder, ReportsACodeOnceUntilReset) {
    const std::string text = "KITAP-2024-ÇĞŞ-0042";
    const cv::Mat frame = frameWithQrCode(text);
    ZxingQrDecoder decoder;
    Found found;
    decoder.setOnCodeFound(found.handler());

    decoder.poll(&frame);
    EXPECT_TRUE(found.texts.empty()) << "not started";

    decoder.start();
    EXPECT_TRUE(decoder.isWorking());
    decoder.poll(&frame);
    ASSERT_EQ(found.texts, std::vector<std::string>{text});
    EXPECT_TRUE(decoder.codeFound());

    decoder.poll(&frame);
    decoder.poll(&frame);
    EXPECT_EQ(found.texts.size(), 1u) << "quiet while a code is pending";

    decoder.resetFound();
    EXPECT_FALSE(decoder.codeFound());
    decoder.poll(&frame);
    EXPECT_EQ(found.texts.size(), 2u);

    // Clears the pending code first, so the silence that follows can only come from stop.
    decoder.resetFound();
    decoder.stop();
    decoder.poll(&frame);
    EXPECT_EQ(found.texts.size(), 2u) << "stopped";
}

TEST(ZxingQrDecoder, FramesWithoutACodeReportNothing) {
    ZxingQrDecoder decoder;
    Found found;
    decoder.setOnCodeFound(found.handler());
    decoder.start();
    const cv::Mat blank(480, 640, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    const cv::Mat empty;
    decoder.poll(&blank);
    decoder.poll(&empty);
    decoder.poll(nullptr);
    EXPECT_TRUE(found.texts.empty());
    EXPECT_FALSE(decoder.codeFound());
}

TEST(DecodeQrCode, ReadsARegionOfInterestWithItsOwnRowStride) {
    const cv::Mat frame = frameWithQrCode("https://example.com/q?id=7");
    // The region shares the frame's memory: its rows are 1600 bytes wide but start 2560 bytes
    // apart. A decoder that assumed packed rows would read a skewed picture.
    const cv::Mat region = frame(cv::Rect(150, 50, 400, 400));  // not continuous
    ASSERT_FALSE(region.isContinuous());
    EXPECT_EQ(decodeQrCode(region), "https://example.com/q?id=7");
}

}  // namespace
}  // namespace zenvor
