// The scanning screen drops a frame warped from the wrong marks instead of grading
// it, unless the misread guard is switched off in the settings.
#include <gtest/gtest.h>

#include "reader/misread_fixtures.h"
#include "scan_fixture.h"
#include "state/settings.h"

namespace zenvor::scan::testing {
namespace {

// The paper's outline stands in for a broken corner mark: the exact rules read it.
cv::Mat MisreadFrame() {
    TableScene scene;
    scene.sheet.answers = kKey20;
    scene.oblongMark = true;  // no dark square stands in for the broken mark
    return DrawSheetOnTable(scene);
}

bool AnyLineStartsWith(const MemoryLog& log, const std::string& prefix) {
    for (const auto& l : log.lines)
        if (l.text.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(ScanScreenGuard, AFrameWarpedFromTheWrongMarksIsDroppedAndTheNextGoodOneRead) {
    ScanScreen screen(Frames{MisreadFrame(), SheetFrame("00000", kKey20, "12345")});
    ScanManager& scan = screen.open();
    EXPECT_FALSE(scan.scanningIsFinished) << "the misread frame must not be graded";
    EXPECT_TRUE(AnyLineStartsWith(screen.host.log, "guard: "));
    EXPECT_EQ(screen.host.device.vibrations, 0);

    screen.frames(1);
    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_EQ(scan.testsonuc->text, "Doğru:20 - Yanlış:0 - Boş:0");
    EXPECT_EQ(scan.ogrenci_no, "12345");
}

TEST(ScanScreenGuard, WithTheGuardOffTheFirstFrameThatPassesTheRulesIsGraded) {
    Settings exact;
    exact.misreadGuard = false;
    ScanScreen screen(Frames{MisreadFrame(), SheetFrame("00000", kKey20, "12345")});
    screen.host.settings = &exact;
    ScanManager& scan = screen.open();
    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_FALSE(AnyLineStartsWith(screen.host.log, "guard: "));
    EXPECT_EQ(screen.logCount("sayi: 4"), 1);
}

}  // namespace
}  // namespace zenvor::scan::testing
