// The scanning screen on the headless engine, fed by synthetic camera frames.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "scan_fixture.h"
#include "state/screen_texts.h"

namespace zenvor::scan::testing {
namespace {

// 14 right, 4 wrong, 2 empty against kKey20.
std::string Answers14Right4Wrong2Empty() {
    // The key from index 14 runs E, A, B, C, so the loop adds A, B, A, A, each differing from the
    // key. With the two spaces the string is "ABCDEABCDEABCDABAA  ", 20 characters long: 14 match,
    // 4 differ, and the last two questions are left blank.
    std::string a = kKey20.substr(0, 14);
    for (int q = 14; q < 18; ++q) a += kKey20[q] == 'A' ? 'B' : 'A';
    return a + "  ";
}

// A frame with only the four corner marks: the orientation mark is missing.
cv::Mat FourCornerMarksOnly(std::vector<cv::Point2d>& marks) {
    // The default scene places the corners where SheetFrame would put them, because SceneToFrame
    // maps sheet coordinates into frame pixels and BlankFrame has the same size as a sheet frame.
    // The centres are appended to marks in drawing order, so marks[0] is the sheet's (0, 0)
    // corner.
    SheetScene s;
    cv::Mat frame = BlankFrame();
    for (cv::Point2d c : {cv::Point2d(0, 0), cv::Point2d(kSheetWidth, 0),
                          cv::Point2d(kSheetWidth, kWarpHeight), cv::Point2d(0, kWarpHeight)}) {
        const cv::Point2d at = SceneToFrame(s, c);
        DrawNestedSquare(frame, at, 12 * s.scale, 4 * s.scale);
        marks.push_back(at);
    }
    return frame;
}

// The Vec3b access needs a picture with three 8-bit channels, so the preview must already have
// been filled by a frame. The coordinates are truncated to whole pixels, which still lands well
// inside a dot drawn around the mark's centre.
cv::Vec3b PreviewAt(const ScanManager& scan, cv::Point2d p) {
    return scan.cameraPreviewImage->picture.at<cv::Vec3b>(static_cast<int>(p.y),
                                                          static_cast<int>(p.x));
}

// open() runs the first frame, so these checks see the screen after start-up and after one blank
// picture. The camera size is checked through the settings the screen handed to the fixture's
// camera factory.
TEST(ScanScreen, StartHidesUploadButtonsAndResultPanelAndKeepsTheScreenAwake) {
    ScanScreen screen(Frames{BlankFrame()});
    ScanManager& scan = screen.open();
    EXPECT_TRUE(screen.host.log.contains("test adı:Deneme Sınavı"));
    // A group needs both values cleared: opacity 0 hides it, while blocksInput false stops it from
    // catching touches. The tap at the end of the test checks the same rule from the user's side.
    for (const Group* g : {scan.raporalBtn, scan.yenioptikBtn, scan.sonucPanel}) {
        EXPECT_EQ(g->opacity, 0) << g->name();
        EXPECT_FALSE(g->blocksInput) << g->name();
    }
    EXPECT_EQ(scan.webcamtexture_CG->opacity, 1);
    EXPECT_TRUE(screen.host.device.keepAwake);
    ASSERT_NE(screen.camera, nullptr);
    EXPECT_TRUE(screen.camera->dimWorkaround);
    ASSERT_EQ(screen.requested.size(), 1u);
    EXPECT_EQ(screen.requested[0].requestedWidth, 640);
    EXPECT_EQ(screen.requested[0].requestedHeight, 480);
    EXPECT_EQ(scan.c1, 100);
    EXPECT_EQ(scan.c2, 200);
    EXPECT_EQ(scan.b, 3);
    EXPECT_EQ(scan.ogrenci_no, "0");
    // A hidden button group lets no touch through to its button.
    EXPECT_FALSE(scan.tap("raporalButton"));
}

TEST(ScanScreen, EveryFrameIsLoggedAndPreviewedWithRedDotsOnTheMarksFound) {
    std::vector<cv::Point2d> marks;
    const cv::Mat four = FourCornerMarksOnly(marks);
    // open() uses up the blank frame, which gives the first log line. The two later steps show the
    // four-mark frame twice, bringing the count of identical size lines to three, so a repeated
    // picture is logged again.
    ScanScreen screen(Frames{BlankFrame(), four, four});
    ScanManager& scan = screen.open();
    const std::string size = std::to_string(four.cols) + " - " + std::to_string(four.rows);
    EXPECT_EQ(screen.logCount(size), 1);
    EXPECT_EQ(scan.cameraPreviewImage->picture.channels(), 3);
    // The blank frame has the same size as the marked one, so the pixel at the first mark's place
    // must still hold plain paper grey.
    EXPECT_EQ(PreviewAt(scan, marks[0]), cv::Vec3b(200, 200, 200)) << "no marks, no dots";

    screen.frames(2);
    EXPECT_EQ(screen.logCount(size), 3);
    // The dot covers the centre of the black square. The value (255, 0, 0) is red because the
    // preview holds its channels in RGB order, not in OpenCV's customary BGR.
    for (const cv::Point2d& m : marks) EXPECT_EQ(PreviewAt(scan, m), cv::Vec3b(255, 0, 0));
    EXPECT_FALSE(scan.scanningIsFinished) << "four marks are never read";
    EXPECT_EQ(screen.host.device.vibrations, 0);
}

TEST(ScanScreen, UpsideDownSheetIsNeverRead) {
    cv::Mat upsideDown;
    // A half turn keeps the frame size and leaves a mark in each corner, so the refusal must come
    // from where the orientation mark lies. The answers and number are valid, so nothing else
    // stops the read.
    cv::rotate(SheetFrame("00000", kKey20, "12345"), upsideDown, cv::ROTATE_180);
    ScanScreen screen(Frames{upsideDown, upsideDown});
    ScanManager& scan = screen.open();
    screen.frames(2);
    EXPECT_FALSE(scan.scanningIsFinished);
    // A read logs a line starting with "sayi:", as the test of the first readable frame shows. Its
    // absence means the sheet was turned away before its contents were looked at.
    EXPECT_FALSE(screen.host.log.contains("sayi:"));
    EXPECT_EQ(scan.ipucuText->text, texts::kTurnTheSheet);
}

// Under the camera a hint says how to hold the sheet while none is read, and goes once
// one is, or when there is no camera to look through.
TEST(ScanScreen, TheHintUnderTheCameraLastsUntilASheetIsRead) {
    // open() takes the first blank frame and frames(2) the next two, so the sheet is the last
    // picture to arrive. The hint is therefore checked before and after the same read.
    ScanScreen screen(Frames{BlankFrame(), BlankFrame(), SheetFrame("00000", kKey20, "12345")});
    ScanManager& scan = screen.open();
    EXPECT_EQ(scan.ipucuText->text, texts::kHoldTheSheet);
    screen.frames(2);
    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_EQ(scan.ipucuText->text, "");

    // The camera fails with error 3, so no sheet can be read and the hint would be of no use. The
    // text moves to optikdurum instead, and the hint line ends up empty.
    ScanScreen broken(Frames{BlankFrame()}, false, 3);
    ScanManager& none = broken.open();
    broken.frames(3);
    EXPECT_EQ(none.ipucuText->text, "");
    EXPECT_EQ(none.optikdurum->text, texts::kNoCamera);
}

TEST(ScanScreen, FirstReadableFrameIsReadOnceAndShown) {
    // The two sheets differ in both answers and student number. If a later frame were read as
    // well, the result line and the number would change, so the checks below would notice it.
    const cv::Mat sheet = SheetFrame("00000", Answers14Right4Wrong2Empty(), "12345");
    const cv::Mat other = SheetFrame("00000", kKey20, "54321");
    ScanScreen screen(Frames{BlankFrame(), sheet, other, other});
    ScanManager& scan = screen.open();
    // The blank picture went into open(), so this single step brings the first sheet.
    screen.frames(1);

    ASSERT_TRUE(scan.scanningIsFinished);
    EXPECT_EQ(screen.host.device.vibrations, 1);
    EXPECT_EQ(screen.camera->stops, 1);
    EXPECT_EQ(mydata().fivepoint, "00000");
    EXPECT_EQ(scan.testbaslik->text, "Deneme Sınavı");
    EXPECT_EQ(scan.testadi->text, "Türkçe Test 1");
    EXPECT_EQ(scan.testsonuc->text, "Doğru:14 - Yanlış:4 - Boş:2");
    EXPECT_EQ(scan.ogrencino->text, "Öğrenci no:12345");
    // The numbers fit four wrong answers costing one right one: 14 - 4/4 = 13. Over 20 questions
    // worth 100 points together, 13 * 100/20 = 65.
    EXPECT_EQ(scan.net, 13);
    EXPECT_EQ(scan.puan, 65);
    EXPECT_EQ(scan.ogrenci_cevaplari, Answers14Right4Wrong2Empty());
    EXPECT_TRUE(scan.sonucPanel->shown());
    EXPECT_TRUE(scan.resultImage_CG->shown());
    EXPECT_EQ(scan.webcamtexture_CG->opacity, 0);
    EXPECT_TRUE(scan.webcamtexture_CG->blocksInput) << "only the preview's opacity changes";
    EXPECT_EQ(scan.resultImage->place.w, 1080);
    EXPECT_EQ(scan.resultImage->place.h, 570);
    EXPECT_EQ(scan.resultImage->pivot.x, 0.5);
    EXPECT_EQ(scan.resultImage->picture.size(), cv::Size(640, 497));
    EXPECT_EQ(scan.resultImage->picture.type(), CV_8UC4);
    // One read writes the "sonuc:00000" line twice and the other three lines once. The exact
    // counts matter: a second read of the same sheet would raise them even if the texts on the
    // screen stayed the same.
    for (const char* line : {"sayi: 4", "sonuc:00000", "14 - 4 - 2 --65 -- 13", "ogrenciNo: 12345"})
        EXPECT_EQ(screen.logCount(line), std::string(line) == "sonuc:00000" ? 2 : 1) << line;

    // Later frames, from either source, change nothing.
    const size_t lines = screen.host.log.lines.size();
    screen.frames(3);
    // This call hands the picture straight to the screen, past the camera that was stopped after
    // the read. It shows that the screen itself ignores frames once finished and does not rely on
    // the camera having gone quiet.
    scan.CameraFrameUpdated(other);
    EXPECT_EQ(screen.host.device.vibrations, 1);
    EXPECT_EQ(scan.ogrencino->text, "Öğrenci no:12345");
    EXPECT_EQ(screen.host.log.lines.size(), lines);
    // The reading routines end 0.1 s after the read.
    screen.frames(3);
    EXPECT_EQ(scan.routines().running(), 0u);
}

// One sheet and what the screen must show for it: key is what the answers are graded against,
// code, answers and number are drawn on the sheet, and result and student are the complete texts
// expected.
struct CodeCase {
    const char* name;
    std::string code, key, answers, number;
    std::string result, student;
};

TEST(ScanScreen, FormCodeChoosesTheLayoutsRoutines) {
    const std::string key30 = kKey20 + "ABCDEABCDE";
    const std::string key40 = key30 + "EDCBAEDCBA";
    // The keys grow with the layout, 20, 30 or 40 characters. Leaving question 30 blank gives 29
    // right and 1 empty, and a blank first digit is dropped, so " 2345" shows as "2345". A code
    // without a layout still ends the scan and opens the panel, but with zero counts and no
    // student number.
    const std::vector<CodeCase> cases = {
        {"20 questions", "00000", kKey20, kKey20, "12345", "Doğru:20 - Yanlış:0 - Boş:0",
         "Öğrenci no:12345"},
        {"30 questions", "00010", key30, key30.substr(0, 29) + " ", "90817",
         "Doğru:29 - Yanlış:0 - Boş:1", "Öğrenci no:90817"},
        {"40 questions, first digit empty", "00011", key40, key40, " 2345",
         "Doğru:40 - Yanlış:0 - Boş:0", "Öğrenci no:2345"},
        {"no such layout", "00001", kKey20, kKey20, "12345", "Doğru:0 - Yanlış:0 - Boş:0",
         "Öğrenci no:"},
    };
    for (const CodeCase& c : cases) {
        ScanScreen screen(Frames{SheetFrame(c.code, c.answers, c.number)});
        // This must come after the fixture is built, because its constructor resets the shared
        // mydata and puts kKey20 back, and before open(), whose first frame already grades the
        // sheet.
        mydata().ftest.answers = c.key;
        ScanManager& scan = screen.open();
        ASSERT_TRUE(scan.scanningIsFinished) << c.name;
        EXPECT_EQ(mydata().fivepoint, c.code) << c.name;
        EXPECT_EQ(scan.testsonuc->text, c.result) << c.name;
        EXPECT_EQ(scan.ogrencino->text, c.student) << c.name;
        EXPECT_TRUE(scan.sonucPanel->shown()) << c.name;
    }
}

TEST(ScanScreen, ButtonsLeaveForTheWebScreenWithTheRightAddress) {
    struct Case {
        const char* handler;
        std::string runner;
    };
    // The fixture resets mydata from default Settings as well, so both sides start from the same
    // base address.
    const std::string main = Settings{}.mainUrl;
    // GeriBtn returns to the address the fixture stored in locationUrl, sonucGoster uses the bare
    // main address, and raporal adds a slash to it.
    for (const Case& c : {Case{"GeriBtn", main + "/ogrenci/anasayfa.php"},
                          Case{"sonucGoster", main}, Case{"raporal", main + "/"}}) {
        ScanScreen screen(Frames{BlankFrame()});
        screen.open().press(c.handler);
        // A scene change asked for by a handler waits until the end of the frame, so the handler
        // can finish while its own screen still exists.
        EXPECT_EQ(screen.host.engine().currentSceneName(), "optik_oku") << "not before the frame ends";
        screen.frames(1);
        EXPECT_EQ(screen.host.engine().currentSceneName(), "giris") << c.handler;
        EXPECT_EQ(mydata().runner, c.runner) << c.handler;
        // Leaving released the camera and let the screen sleep again.
        EXPECT_TRUE(screen.host.log.contains("OnCameraDisposed")) << c.handler;
        EXPECT_FALSE(screen.host.device.keepAwake) << c.handler;
    }
}

TEST(ScanScreen, NewScanReopensAFreshScreen) {
    ScanScreen screen(Frames{SheetFrame("00000", kKey20, "12345")});
    ScanManager& first = screen.open();
    ASSERT_TRUE(first.scanningIsFinished);
    first.press("YeniOptikOku");
    // The count is read before the next step because the camera belongs to the first screen. That
    // step replaces the screen, and the fixture's pointer then moves to the new camera. The value
    // is still 1, from the read: pressing the button adds no second stop.
    EXPECT_EQ(screen.camera->stops, 1);
    screen.frames(1);
    EXPECT_EQ(screen.host.engine().currentSceneName(), "optik_oku");
    EXPECT_EQ(screen.logCount("test adı:Deneme Sınavı"), 2) << "a second screen started";
    // The request list belongs to the fixture and gains one entry per camera made, so it spans
    // both screens.
    EXPECT_EQ(screen.requested.size(), 2u) << "with a camera of its own";
}

TEST(ScanScreen, FrontFacingCameraMirrorsFramesAndRearDoesNot) {
    for (bool front : {false, true}) {
        ScanScreen screen(Frames{BlankFrame()}, front);
        screen.open();
        EXPECT_EQ(screen.camera->flipped(), front) << "front " << front;
    }
}

TEST(ScanScreen, AFrontCamerasFirstFrameIsMirroredBeforeItIsRead) {
    // What a front camera sees of the sheet; the only frame there is.
    cv::Mat seen;
    // Flip code 1 swaps left and right. The sheet has to be flipped back before it is read, and
    // since open() runs just one frame, a mirror setting that took effect a frame late would fail
    // the assertion that follows.
    cv::flip(SheetFrame("00000", kKey20, "12345"), seen, 1);
    ScanScreen screen(Frames{seen}, true);
    ScanManager& scan = screen.open();
    ASSERT_TRUE(scan.scanningIsFinished) << "read in the first frame";
    EXPECT_EQ(scan.dogru, 20);
    EXPECT_EQ(scan.ogrenci_no, "12345");
    EXPECT_EQ(screen.host.device.vibrations, 1);
}

TEST(ScanScreen, CameraErrorIsOnlyLogged) {
    // The camera still has a blank frame to offer but reports error 3. An empty preview after five
    // more steps shows that no picture got through, and the screen stays where it is instead of
    // leaving.
    ScanScreen screen(Frames{BlankFrame()}, false, 3);
    ScanManager& scan = screen.open();
    screen.frames(5);
    ASSERT_FALSE(screen.host.log.lines.empty());
    EXPECT_TRUE(screen.host.log.contains("OnCameraError 3"));
    EXPECT_TRUE(scan.cameraPreviewImage->picture.empty());
    EXPECT_FALSE(scan.scanningIsFinished);
    EXPECT_FALSE(scan.sonucPanel->shown());
    EXPECT_EQ(screen.host.engine().currentSceneName(), "optik_oku");
    EXPECT_EQ(screen.host.device.vibrations, 0);
}

TEST(ScanScreen, PreviewFitsTheWholeFrameOnTheScreen) {
    struct Case {
        int screenWidth, screenHeight;
        double halfHeight;
    };
    // 640 x 480 frames: a tall screen fits the width, a wide one the height.
    for (const Case& c : {Case{1080, 1920, static_cast<double>((640.0f * 1920 / 1080) * 0.5f)},
                          Case{1920, 1080, 240}, Case{640, 480, 240}}) {
        ScanScreen screen(Frames{cv::Mat(480, 640, CV_8UC4, kPaper)}, false, 0,
                          HeadlessDevice(c.screenWidth, c.screenHeight));
        ScanManager& scan = screen.open();
        EXPECT_EQ(scan.previewHalfHeight(), c.halfHeight) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(scan.cameraPreviewImage->viewHalfHeight, c.halfHeight);
        EXPECT_TRUE(screen.host.log.contains("640 - 480"));
    }
}

TEST(ScanScreen, UploadPanelOpensAndCloses) {
    ScanScreen screen(Frames{BlankFrame()});
    ScanManager& scan = screen.open();
    scan.press("openPanel");
    EXPECT_TRUE(scan.cgPanel->shown());
    EXPECT_EQ(scan.cgLoadingImage->opacity, 1);
    // A tap, unlike press, has to reach the button through its group, so this also shows that the
    // opened panel accepts touches.
    EXPECT_TRUE(scan.tap("kapatButton"));
    EXPECT_FALSE(scan.cgPanel->shown());
    EXPECT_EQ(scan.cgPanel->opacity, 0);
}

TEST(ScanScreen, TuningSetIsChosenByFormSizeName) {
    ScanScreen screen(Frames{BlankFrame()});
    ScanManager& scan = screen.open();
    // If the first two sets were equal, the A4 case below could pass without any change having
    // been made.
    EXPECT_NE(scan.usingImageProcessingOptionList[1], scan.usingImageProcessingOptionList[0]);

    struct Case {
        const char* name;
        int entry;  // -1: unchanged
    };
    // Names must match exactly, capitals included: "a4" is unknown while "A4" picks entry 1. The
    // unknown names come first and must leave the set in use untouched. The entries do not follow
    // the order of the names, so S15 gives 3 and S20 gives 2.
    for (const Case& c : {Case{"", -1}, Case{"B5", -1}, Case{"a4", -1}, Case{"A4", 1},
                          Case{"S15", 3}, Case{"S20", 2}, Case{"A5", 0}}) {
        const ImageProcessingOptions before = scan.usingImageProcessingOptions;
        const size_t warnings = static_cast<size_t>(screen.logCount("WARNING! OPTIC TYPE NOT FOUND!"));
        scan.AppointImageProcessingOptions(c.name);
        // The type is logged before it is looked up. For an unknown name a warning follows, so the
        // type line is the last but one; for a known name it is the last.
        EXPECT_TRUE(screen.host.log.lines[screen.host.log.lines.size() - (c.entry < 0 ? 2 : 1)].text ==
                    std::string("OMR TYPE: ") + c.name)
            << c.name;
        if (c.entry < 0) {
            EXPECT_EQ(scan.usingImageProcessingOptions, before) << c.name;
            EXPECT_EQ(static_cast<size_t>(screen.logCount("WARNING! OPTIC TYPE NOT FOUND!")), warnings + 1);
        } else {
            EXPECT_EQ(scan.usingImageProcessingOptions, scan.usingImageProcessingOptionList[c.entry])
                << c.name;
        }
    }
    // The handler the layout may wire passes an empty name.
    scan.press("AppointImageProcessingOptions");
    EXPECT_EQ(screen.host.log.lines.back().text, "WARNING! OPTIC TYPE NOT FOUND!");
}

}  // namespace
}  // namespace zenvor::scan::testing
