// The scanning screen grades a frame exactly as the library's ReadSheet reads it, with
// the options the screen reads with: the same sheets taken, the same code, answers,
// number, counts and review list, and the same frames dropped, in the default mode and
// with the misread guard off. Among the frames: hand-held photos of every level, and
// a digital sheet on pure white paper, which the rules read as all marks.
#include <random>

#include <gtest/gtest.h>

#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/screen/review_text.h"
#include "scan/screen/screen_reading.h"
#include "scan_screen/scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

struct Frame {
    std::string name;
    cv::Mat rgba;
};

std::vector<Frame> TestFrames() {
    std::vector<Frame> frames;
    int seed = 40;
    for (const char* level : {"clean", "normal", "hard", "small", "rough"}) {
        for (int i = 0; i < 4; ++i, ++seed) {
            std::mt19937_64 students(seed);
            const form::FilledForm f = form::RandomForm(kLayouts[0], students);
            frames.push_back({std::string(level) + " " + std::to_string(seed),
                              form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f,
                                                     *form::PhotoSettingsForLevel(level), 1, seed)[0].rgba});
        }
    }
    SheetScene white;  // the paper pure white, as in a scan or a digital image
    white.answers = kKey20;
    white.number = "12345";
    cv::Mat digital = DrawSheetFrame(white);
    cv::Mat paperMask;
    cv::inRange(DrawSheetFrame(white), kPaper, kPaper, paperMask);
    digital.setTo(cv::Scalar::all(255), paperMask);
    frames.push_back({"pure white paper", digital});
    return frames;
}

TEST(OnePipeline, TheScreenGradesEveryFrameAsReadSheetReadsIt) {
    const std::vector<Frame> frames = TestFrames();
    for (const bool guard : {true, false}) {
        int taken = 0;
        for (const Frame& f : frames) {
            const std::string row = f.name + (guard ? ", guard on" : ", guard off");
            ScanScreen screen(Frames{f.rgba});
            screen.settings.misreadGuard = guard;
            ScanManager& scan = screen.open();

            ScreenReadingOptions options;
            options.guard = guard;
            options.key = kKey20;
            options.type = mydata().ftest.type;
            const SheetReading r = ReadSheet(f.rgba, ScreenReadOptions(options));

            ASSERT_EQ(scan.scanningIsFinished, r.read) << row << ": " << r.error.detail;
            if (!r.read) continue;
            ++taken;
            EXPECT_EQ(mydata().fivepoint, r.code) << row;
            EXPECT_EQ(scan.ogrenci_cevaplari, r.answers.answers) << row;
            EXPECT_EQ(scan.ogrenci_no, r.studentNo) << row;
            EXPECT_EQ(scan.dogru, r.answers.dogru) << row;
            EXPECT_EQ(scan.yanlis, r.answers.yanlis) << row;
            EXPECT_EQ(scan.bos, r.answers.bos) << row;
            EXPECT_EQ(scan.net, r.answers.net) << row;
            EXPECT_EQ(scan.puan, r.answers.puan) << row;
            EXPECT_EQ(scan.incelemeText->text, ReviewText(r.review)) << row;
            if (f.name == "pure white paper") {
                EXPECT_EQ(r.code, guard ? "00000" : "11111") << row << ": white is paper only with the guard";
            }
        }
        EXPECT_GT(taken, static_cast<int>(frames.size()) / 2) << "guard " << guard << ": too few frames read to compare";
    }
}

}  // namespace
}  // namespace zenvor::scan::testing
