// In its default mode the scanning screen grades a sheet only when two nearby frames
// read it alike; with the misread guard off it takes the first, as the rules do.
#include <gtest/gtest.h>

#include "scan_screen/scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

const std::string kOdd = "ABCDEABCDEABCDEABCDA";  // one answer off

TEST(ScanFrameAgreement, TwoFramesReadingAlikeMakeTheGrade) {
    ScanScreen screen(Frames{BlankFrame(), SheetFrame("00000", kKey20, "12345"),
                             SheetFrame("00000", kKey20, "12345")});
    screen.settings.frameAgreement = "2/10";
    ScanManager& scan = screen.open();  // the blank frame
    screen.frames(1);                   // the first sheet frame: not yet
    EXPECT_FALSE(scan.scanningIsFinished);
    EXPECT_EQ(screen.host.device.vibrations, 0);
    screen.frames(1);
    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_EQ(scan.testsonuc->text, "Doğru:20 - Yanlış:0 - Boş:0");
    EXPECT_EQ(screen.host.device.vibrations, 1);
}

TEST(ScanFrameAgreement, OneOddFrameNeverBecomesTheGrade) {
    ScanScreen screen(Frames{SheetFrame("00000", kOdd, "12345"), SheetFrame("00000", kKey20, "12345"),
                             SheetFrame("00000", kKey20, "12345")});
    screen.settings.frameAgreement = "2/10";
    ScanManager& scan = screen.open();
    screen.frames(1);
    EXPECT_FALSE(scan.scanningIsFinished);
    screen.frames(1);
    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_EQ(scan.ogrenci_cevaplari, kKey20);
}

TEST(ScanFrameAgreement, SettingsDecideHowManyAndTheExactRulesTakeTheFirst) {
    struct Row { const char* name; std::string agreement; bool guard; int framesToGrade; };
    const Row rows[] = {{"3 within 10", "3/10", true, 3},
                        {"unreadable setting: 2 within 10", "zwei", true, 2},
                        {"guard off: the rules", "3/10", false, 1}};
    for (const Row& row : rows) {
        ScanScreen screen(Frames{SheetFrame("00000", kKey20, "12345")});
        screen.settings.frameAgreement = row.agreement;
        screen.settings.misreadGuard = row.guard;
        ScanManager& scan = screen.open();
        int frames = 1;
        while (!scan.scanningIsFinished && frames < 10) screen.frames(1), ++frames;
        EXPECT_EQ(frames, row.framesToGrade) << row.name;
    }
}

}  // namespace
}  // namespace zenvor::scan::testing
