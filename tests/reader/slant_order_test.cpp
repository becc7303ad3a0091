// Phone photos taken close and at a slant: perspective swaps the distance ranks the
// rules order the marks by, so the rules refuse (or the guard drops) the frame; the
// same marks ordered as a sheet in perspective has them read right, and nothing that
// is no upright sheet is ordered.
#include <random>

#include <gtest/gtest.h>

#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/reader/marks.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::scan {
namespace {

struct Slant {
    const char* name;
    double focal;  // frame widths: 0.7 is a phone's wide lens
    double tiltX, tiltY;
};

form::SimulatedFrame Shoot(const Slant& s, std::uint64_t seed) {
    form::PhotoSettings settings = *form::PhotoSettingsForLevel("clean");
    settings.frameSize = {1280, 960};
    settings.focalFrames = s.focal;
    std::mt19937_64 students(seed);
    form::PhotoSimulator simulator(form::FormGeometryFor(form::Paper::A4),
                                   form::RandomForm(kLayouts[0], students), settings, seed);
    form::SheetPose pose;
    pose.coverage = 0.6;
    pose.tiltXDeg = s.tiltX;
    pose.tiltYDeg = s.tiltY;
    return simulator.Shoot(pose);
}

TEST(OrderMarksInPerspective, SlantedPhotosTheRulesMisorderAreReadRight) {
    const Slant slants[] = {
        {"wide lens, 15 degrees both ways", 0.7, 15, 15},
        {"wide lens, 30 degrees top away", 0.7, 30, 0},
        {"wide lens, 30 degrees side away", 0.7, 0, 30},
        {"wide lens, 26 degrees both ways", 0.7, 26, 26},
        {"wide lens, 40 degrees top away", 0.7, 40, 0},
        {"normal lens, 22 degrees both ways", 1.0, 22, 22},
        {"normal lens, 35 degrees top away", 1.0, 35, 0},
    };
    int misorderedByTheRules = 0;
    for (const Slant& s : slants) {
        const form::SimulatedFrame shot = Shoot(s, 7);
        ReadOptions exact;
        exact.guard = false;
        exact.key = std::string(20, 'A');
        const SheetReading rules = ReadSheet(shot.rgba, exact);
        misorderedByTheRules += !rules.read || rules.answers.answers != shot.truth.answers;

        ReadOptions options;
        options.key = std::string(20, 'A');
        const SheetReading r = ReadSheet(shot.rgba, options);
        ASSERT_TRUE(r.read) << s.name << ": " << r.error.detail;
        EXPECT_EQ(r.answers.answers, shot.truth.answers) << s.name;
        EXPECT_EQ(r.numberText, shot.truth.number) << s.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(r.corners[i] - shot.truth.corners[i]), 3) << s.name << ", corner " << i;
    }
    EXPECT_GE(misorderedByTheRules, 4) << "the rows should be ones the rules alone get wrong";
}

TEST(OrderMarksInPerspective, NothingButFiveMarksOfAnUprightSheetIsOrdered) {
    const form::SimulatedFrame shot = Shoot({"square on", 1.0, 0, 0}, 3);
    const std::vector<cv::Point2d> marks = FindNestedSquares(shot.rgba, 100, 200, 3);
    ASSERT_EQ(marks.size(), 5u);
    const auto upright = OrderMarksInPerspective(marks);
    ASSERT_TRUE(upright.has_value());
    for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm((*upright)[i] - shot.truth.corners[i]), 3) << i;

    std::vector<cv::Point2d> upsideDown;  // half a turn about the frame's middle
    for (const cv::Point2d& m : marks) upsideDown.push_back(cv::Point2d(1280, 960) - m);
    std::vector<cv::Point2d> four(marks.begin(), marks.begin() + 4);
    std::vector<cv::Point2d> six = marks;
    six.push_back(marks[0] + cv::Point2d(200, 0));
    const struct {
        const char* name;
        std::vector<cv::Point2d> marks;
    } refused[] = {
        {"upside down", upsideDown},
        {"four marks", four},
        {"six marks", six},
        {"none", {}},
    };
    for (const auto& c : refused) EXPECT_FALSE(OrderMarksInPerspective(c.marks).has_value()) << c.name;
}

}  // namespace
}  // namespace zenvor::scan
