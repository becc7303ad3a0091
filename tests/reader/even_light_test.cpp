#include "scan/reader/even_light.h"

#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

const cv::Vec4b kPainted(0, 255, 255, 255);

// A pencil fill whose contrast the rules' fixed 20 levels miss: on dim paper, and on
// bright paper beside a shadow, whose dark side pulls the rules' mean down. Evened
// out, both paint; paper stays unpainted, at the one level, and under 255.
TEST(EvenLight, GivesTheRulesPaperAtOneLevel) {
    const struct {
        std::string name;
        double paper, shadow;  // left of x = 330, and right of it
        double ink;
    } cases[] = {
        {"dim paper", 60, 60, 44},
        {"bright paper beside a shadow", 200, 90, 170},
    };
    for (const auto& c : cases) {
        cv::Mat sheet = testing::BlankSheet(cv::Scalar(c.paper, c.paper, c.paper, 255));
        sheet.colRange(330, kSheetWidth).setTo(cv::Scalar(c.shadow, c.shadow, c.shadow, 255));
        const cv::Point fill(310, 250);
        cv::circle(sheet, fill, 9, cv::Scalar(c.ink, c.ink, c.ink, 255), cv::FILLED);

        cv::Mat plain = sheet.clone();
        vThres2(plain);
        EXPECT_NE(testing::PixelAt(plain, fill.x, fill.y), kPainted) << c.name << ": the rules see it already";

        cv::Mat evened = sheet.clone();
        EvenLight(evened);
        const cv::Vec4b left = testing::PixelAt(evened, 100, 250), right = testing::PixelAt(evened, 540, 250);
        EXPECT_NEAR(left[0], 200, 3) << c.name;
        EXPECT_NEAR(right[0], 200, 3) << c.name;
        vThres2(evened);
        EXPECT_EQ(testing::PixelAt(evened, fill.x, fill.y), kPainted) << c.name;
        EXPECT_NE(testing::PixelAt(evened, 100, 250), kPainted) << c.name;
    }
}

}  // namespace
}  // namespace zenvor::scan
