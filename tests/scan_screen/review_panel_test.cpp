// The result panel says how many questions want a look, and the result picture
// circles them.
#include <gtest/gtest.h>

#include "form/filled_form.h"
#include "form/photo.h"
#include "scan_screen/scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

cv::Mat PhotoFrame(double faintC) {
    form::FilledForm f = *form::FormFromText(kLayouts[0], kKey20, "12345");
    f.optionDarkness.assign(20, {});
    if (faintC > 0) f.optionDarkness[2][2] = faintC;  // question 3
    return form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f,
                                  *form::PhotoSettingsForLevel("clean"), 1, 11)[0].rgba;
}

int OrangePixels(const cv::Mat& rgba) {
    int n = 0;
    for (int y = 0; y < rgba.rows; ++y)
        for (int x = 0; x < rgba.cols; ++x) n += rgba.at<cv::Vec4b>(y, x) == cv::Vec4b(255, 140, 0, 255);
    return n;
}

TEST(ScanReviewPanel, AFaintMarkIsCountedNamedAndCircled) {
    ScanScreen screen{Frames{PhotoFrame(0.35)}};
    ScanManager& s = screen.open();
    screen.frames(3);
    ASSERT_TRUE(s.scanningIsFinished);
    EXPECT_EQ(s.incelemeText->text, "İncelenecek soru: 1 (3)");
    EXPECT_GT(OrangePixels(s.resultImage->picture), 50);
}

TEST(ScanReviewPanel, ASoundSheetSaysNothing) {
    ScanScreen screen{Frames{PhotoFrame(0)}};
    ScanManager& s = screen.open();
    screen.frames(3);
    ASSERT_TRUE(s.scanningIsFinished);
    EXPECT_EQ(s.incelemeText->text, "");
    EXPECT_EQ(OrangePixels(s.resultImage->picture), 0);
}

}  // namespace
}  // namespace zenvor::scan::testing
