// The scanning screen's helpers: number texts, tuning sets, the frame pump.
#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "scan/screen/frame_pump.h"
#include "scan/screen/image_processing_options.h"
#include "scan/screen/number_text.h"
#include "scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

TEST(ShortestDoubleText, WritesTheShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain digits are used from 0.0001 up to below 1e15; outside that range the text has an
    // exponent with a sign and at least two digits, as in 1E-05. Values such as 100.0 / 3 need 17
    // digits to read back as the same double, and negative zero keeps its sign.
    for (const Case& c : {Case{46.25, "46.25"}, Case{9.25, "9.25"}, Case{0, "0"},
                          Case{100.0 / 3, "33.333333333333336"}, Case{65, "65"}, Case{-2.5, "-2.5"},
                          Case{17 - 1.0 / 3, "16.666666666666668"}, Case{0.1, "0.1"},
                          Case{0.0001, "0.0001"}, Case{0.00001, "1E-05"},
                          Case{123456789012345.0, "123456789012345"}, Case{1e15, "1E+15"},
                          Case{1.5e300, "1.5E+300"}, Case{-0.0, "-0"}})
        EXPECT_EQ(ShortestDoubleText(c.value), c.text) << c.text;
    EXPECT_EQ(ShortestDoubleText(std::nan("")), "NaN");
}

TEST(ImageProcessingOptions, DefaultsAndLayoutOverrides) {
    const ImageProcessingOptions defaults;
    EXPECT_EQ(defaults.rowCount, 66);
    // This is the float 1.6 widened to double. The comparison is exact, so a default written as
    // the double 1.6 would fail.
    EXPECT_EQ(defaults.maxSizeScaleX, 1.600000023841858);
    EXPECT_EQ(ImageProcessingOptionsFromJson(nlohmann::json::object()), defaults);

    // Keys that are left out keep their defaults: columnCount is not named here and stays 44,
    // while the three given values replace theirs.
    const auto o = ImageProcessingOptionsFromJson(
        nlohmann::json::parse(R"({"rowCount": 94, "scanDirection": "FreePortrait", "can2": 120.5})"));
    EXPECT_EQ(o.rowCount, 94);
    EXPECT_EQ(o.scanDirection, ScanDirection::FreePortrait);
    EXPECT_EQ(o.can2, 120.5);
    EXPECT_EQ(o.columnCount, 44);
    // An unknown direction name is refused with an exception and does not fall back to the
    // default.
    EXPECT_THROW(ImageProcessingOptionsFromJson(nlohmann::json::parse(R"({"scanDirection": "Up"})")),
                 std::invalid_argument);
}

TEST(FramePump, TurnsPicturesClockwiseOnlyWhenAsked) {
    // cv::Mat takes rows first, so this picture is 3 wide and 2 high. cv::Size takes the width
    // first, which is why the turned picture is compared with Size(2, 3).
    cv::Mat picture(2, 3, CV_8UC4, cv::Scalar::all(0));
    picture.at<cv::Vec4b>(0, 0) = cv::Vec4b(9, 9, 9, 255);  // top-left
    ScanScreen screen(Frames{BlankFrame()});
    ScanManager& scan = screen.open();

    FramePump straight(scan, FramePumpSettings{});
    const cv::Mat same = straight.prepare(picture);
    EXPECT_EQ(same.size(), picture.size());
    EXPECT_NE(same.data, picture.data) << "a copy, never the camera's own picture";

    FramePumpSettings turned;
    turned.rotate90Degrees = true;
    const cv::Mat t = FramePump(scan, turned).prepare(picture);
    EXPECT_EQ(t.size(), cv::Size(2, 3));
    // In the turned picture, two columns wide, row 0 and column 1 is the top-right corner. A
    // counterclockwise turn would have put the marked pixel at the bottom left.
    EXPECT_EQ(t.at<cv::Vec4b>(0, 1), cv::Vec4b(9, 9, 9, 255)) << "top-left goes to top-right";
}

TEST(FramePump, FeedsNewPicturesToTheScreenWhichReadsTheFirstUprightSheet) {
    // The pump's camera delivers the sheet lying on its side; the pump stands it up.
    cv::Mat lying;
    // The counterclockwise turn undoes the pump's clockwise one, so the sheet stands upright only
    // if the pump really turns it.
    cv::rotate(SheetFrame("00000", kKey20, "12345"), lying, cv::ROTATE_90_COUNTERCLOCKWISE);
    // The screen's own camera has nothing but a blank frame, so a successful read can come only
    // from the picture the pump delivers.
    ScanScreen screen(Frames{BlankFrame()});
    ScanManager& scan = screen.open();
    FramePumpSettings settings;
    settings.rotate90Degrees = true;
    FramePump pump(scan, settings);
    std::vector<CameraSettings> asked;
    FrameListCamera* pumpCamera = nullptr;
    ASSERT_TRUE(pump.start([&](const CameraSettings& s) {
        asked.push_back(s);
        auto cam = std::make_unique<FrameListCamera>(std::vector<cv::Mat>{lying});
        pumpCamera = cam.get();
        return cam;
    }));
    EXPECT_EQ(asked.at(0).source, "0");
    EXPECT_EQ(asked.at(0).requestedFPS, 30);
    EXPECT_FALSE(asked.at(0).requestedIsFrontFacing);
    // The pump runs outside the host's frames, so the test drives it by hand. One update must
    // fetch the picture, turn it and pass it to the screen, which reads it within the same call.
    pump.update();
    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_EQ(scan.ogrencino->text, "Öğrenci no:12345");
    EXPECT_EQ(scan.testsonuc->text, "Doğru:20 - Yanlış:0 - Boş:0");
}

}  // namespace
}  // namespace zenvor::scan::testing
