// Decoding a still: a PNG of any depth, a JPEG turned as its EXIF orientation says, and a cut-off one
// decoded with its warning kept for the caller instead of printed anonymously.
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "decode.h"

namespace zenvor::cli {
namespace {

// A 40 x 20 picture, left half black, right half white, as a JPEG.
std::vector<unsigned char> HalvesJpeg() {
    cv::Mat bgr(20, 40, CV_8UC3, cv::Scalar::all(255));
    bgr(cv::Rect(0, 0, 20, 20)).setTo(cv::Scalar::all(0));
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, 95});
    return bytes;
}

// The JPEG with an APP1 Exif block holding only the Orientation tag, in the byte
// order given ('I' little-endian, 'M' big-endian).
std::vector<unsigned char> WithOrientation(std::vector<unsigned char> jpeg, int orientation, char order) {
    const bool big = order == 'M';
    auto u16 = [&](std::vector<unsigned char>& v, unsigned x) {
        if (big) v.insert(v.end(), {static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(x)});
        else v.insert(v.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(x >> 8)});
    };
    auto u32 = [&](std::vector<unsigned char>& v, unsigned x) {
        if (big) u16(v, x >> 16), u16(v, x & 0xffff);
        else u16(v, x & 0xffff), u16(v, x >> 16);
    };
    std::vector<unsigned char> tiff = {static_cast<unsigned char>(order), static_cast<unsigned char>(order)};
    u16(tiff, 42);
    u32(tiff, 8);                 // IFD0 right after the header
    u16(tiff, 1);                 // one entry
    u16(tiff, 0x0112), u16(tiff, 3), u32(tiff, 1);
    u16(tiff, static_cast<unsigned>(orientation)), u16(tiff, 0);
    u32(tiff, 0);                 // no next IFD
    std::vector<unsigned char> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const unsigned length = static_cast<unsigned>(app1.size() + 2);
    std::vector<unsigned char> segment = {0xFF, 0xE1, static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(length)};
    segment.insert(segment.end(), app1.begin(), app1.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// Grey of the decoded picture at (x, y).
int GreyAt(const cv::Mat& rgba, int x, int y) { return rgba.at<cv::Vec4b>(y, x)[1]; }

TEST(DecodeJpeg, TurnsThePictureAsItsExifOrientationSays) {
    const struct {
        int orientation;
        char order;
        cv::Size size;
        cv::Point dark;  // a point well inside the black half after turning
    } cases[] = {
        {1, 'I', {40, 20}, {5, 10}},   // as stored
        {3, 'M', {40, 20}, {35, 10}},  // half a turn: black on the right
        {6, 'I', {20, 40}, {10, 5}},   // a quarter turn clockwise: black on top
        {8, 'M', {20, 40}, {10, 35}},  // counter-clockwise: black below
        {2, 'I', {40, 20}, {35, 10}},  // mirrored
    };
    for (const auto& c : cases) {
        const Decoded d = DecodeJpeg(WithOrientation(HalvesJpeg(), c.orientation, c.order));
        ASSERT_TRUE(d.error.empty()) << c.orientation << ": " << d.error;
        EXPECT_EQ(d.rgba.size(), c.size) << "orientation " << c.orientation;
        EXPECT_LT(GreyAt(d.rgba, c.dark.x, c.dark.y), 60) << "orientation " << c.orientation;
        EXPECT_TRUE(d.warnings.empty()) << "orientation " << c.orientation;
    }
}

TEST(DecodeJpeg, ALargeJpegIsDecodedReducedToTheLongSideAsked) {
    cv::Mat bgr(600, 1600, CV_8UC3, cv::Scalar::all(255));
    bgr(cv::Rect(0, 0, 800, 600)).setTo(cv::Scalar::all(0));
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, 90});
    const struct {
        int longSide;
        int reduction;
    } cases[] = {
        {0, 1},     // whole, as asked
        {1600, 1},  // already no more than asked
        {1000, 1},  // half of it would be too small
        {800, 2},
        {500, 2},
        {400, 4},
        {100, 8},   // the decoder reduces by 8 at most
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JpegReduction(1600, 600, c.longSide), c.reduction) << c.longSide;
        const Decoded d = DecodeJpeg(bytes, c.longSide);
        ASSERT_TRUE(d.error.empty()) << c.longSide << ": " << d.error;
        EXPECT_EQ(d.reduction, c.reduction) << c.longSide;
        EXPECT_EQ(d.rgba.size(), cv::Size(1600 / c.reduction, 600 / c.reduction)) << c.longSide;
        EXPECT_EQ(d.rgba.channels(), 4) << c.longSide;
        const int w = d.rgba.cols;
        EXPECT_LT(GreyAt(d.rgba, w / 4, d.rgba.rows / 2), 30) << c.longSide;
        EXPECT_GT(GreyAt(d.rgba, 3 * w / 4, d.rgba.rows / 2), 225) << c.longSide;
    }
}

TEST(DecodeJpeg, ACutOffJpegDecodesWithItsWarningKept) {
    cv::Mat noise(240, 320, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", noise, bytes);
    bytes.resize(bytes.size() / 2);  // the scan data cut in the middle, as a broken copy leaves it
    const Decoded d = DecodeJpeg(bytes);
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_EQ(d.rgba.size(), cv::Size(320, 240));
    ASSERT_FALSE(d.warnings.empty());
    EXPECT_EQ(d.warnings.front(), "Premature end of JPEG file");
}

TEST(DecodeJpeg, DataThatIsNoJpegIsAnErrorNotACrash) {
    const std::vector<unsigned char> bytes = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
    const Decoded d = DecodeJpeg(bytes);
    EXPECT_TRUE(d.rgba.empty());
    EXPECT_EQ(d.error.rfind("cannot decode the JPEG: ", 0), 0u) << d.error;
}

TEST(DecodePng, ReadsGreyAnd16BitPicturesAsRgbaAndRefusesCutOnes) {
    cv::Mat grey16(10, 12, CV_16UC1, cv::Scalar(65535));
    grey16(cv::Rect(0, 0, 6, 10)).setTo(0);
    std::vector<unsigned char> bytes;
    cv::imencode(".png", grey16, bytes);
    const Decoded d = DecodePng(bytes);
    ASSERT_TRUE(d.error.empty()) << d.error;
    ASSERT_EQ(d.rgba.size(), cv::Size(12, 10));
    EXPECT_EQ(d.rgba.at<cv::Vec4b>(5, 2), cv::Vec4b(0, 0, 0, 255));
    EXPECT_EQ(d.rgba.at<cv::Vec4b>(5, 9), cv::Vec4b(255, 255, 255, 255));
    bytes.resize(bytes.size() / 2);
    const Decoded cut = DecodePng(bytes);
    EXPECT_TRUE(cut.rgba.empty());
    EXPECT_EQ(cut.error.rfind("cannot decode the PNG: ", 0), 0u) << cut.error;
}

}  // namespace
}  // namespace zenvor::cli
