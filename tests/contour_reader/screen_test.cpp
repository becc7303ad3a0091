// The contour reader screen on the headless engine, fed by synthetic frames.
#include <regex>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "contour_fixture.h"

namespace zenvor::contour::testing {
namespace {

// `count` paper frames with `special` at 1-based position `at`.
Frames FramesWith(const cv::Mat& special, int at, int count) {
    // Positions count from 1, so FramesWith(f, 3, 8) puts f at index 2 among seven paper frames.
    // An `at` outside 1 to `count` gives nothing but paper.
    Frames frames;
    for (int i = 1; i <= count; ++i) frames.push_back(i == at ? special : PaperFrame());
    return frames;
}

// The picture must have four 8-bit channels. Row comes before column in at(), hence y first. Alpha
// is left out of the test, and the limit of 100 leaves room for the blending a warp causes at
// edges.
bool IsInk(const cv::Mat& picture, int x, int y) {
    const cv::Vec4b p = picture.at<cv::Vec4b>(y, x);
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

// Both bounds are the same, so a pixel counts only if it is exactly opaque red in RGBA order. Red
// that the warp blended with its neighbours is not counted, so callers can ask for more than zero
// but not for a fixed number.
int RedPixels(const cv::Mat& picture) {
    cv::Mat red;
    cv::inRange(picture, cv::Scalar(255, 0, 0, 255), cv::Scalar(255, 0, 0, 255), red);
    return cv::countNonZero(red);
}

TEST(ContourScreen, StartKeepsTheDisplayAwakeAndFitsTheFrameOnTheScreen) {
    ContourScreen s(Frames{PaperFrame()});
    optik_oku2& screen = s.open();
    EXPECT_TRUE(s.host.device.keepAwake);
    ASSERT_NE(s.camera, nullptr);
    EXPECT_TRUE(s.camera->dimWorkaround);
    EXPECT_FALSE(s.camera->flipped()) << "a back camera is not mirrored";
    ASSERT_EQ(s.requested.size(), 1u);
    EXPECT_EQ(s.requested[0].requestedWidth, 720);
    EXPECT_EQ(s.requested[0].requestedHeight, 1280);
    EXPECT_TRUE(s.host.log.contains("Screen.width 1080 Screen.height 1920 Screen.orientation Portrait"));
    EXPECT_EQ(screen.widget<Label>("fpsMonitor").text, "width: 480\nheight: 640\norientation: Portrait\n");
    // 1920 / 640 exceeds 1080 / 480: the frame's width sets the view.
    ASSERT_TRUE(s.surface().viewHalfHeight.has_value());
    // The view has to be 480 frame pixels wide on a 1080 x 1920 screen. Its height is then 480 *
    // 1920 / 1080 = 853.3, and half of that is 426.7.
    EXPECT_FLOAT_EQ(static_cast<float>(*s.surface().viewHalfHeight), 480.f * 1920 / 1080 / 2);
    EXPECT_TRUE(SamePicture(s.surface().picture, PaperFrame())) << "the live frame, upright";
}

TEST(ContourScreen, FrontCameraIsMirroredAndCameraErrorsAreLogged) {
    // The second argument makes the fake camera front facing even if the screen asked for a back
    // one, so the mirroring has to follow the camera that was delivered and not the request.
    ContourScreen front(Frames{PaperFrame()}, true);
    front.open();
    EXPECT_TRUE(front.camera->flipped());

    ContourScreen failing(Frames{PaperFrame()}, false, 7);
    failing.open();
    ASSERT_FALSE(failing.host.log.lines.empty());
    EXPECT_TRUE(failing.host.log.lines.back().error);
    EXPECT_EQ(failing.host.log.lines.back().text, "OnCameraError 7");
}

// Each position gets a fresh screen, because a freeze is final and would hide what later frames
// do. Opening shows frame 1 and nine more steps reach frame 10, so even five marks at position 8
// are followed by further frames.
TEST(ContourScreen, OnlyTheThirdFrameAndEverySecondOneAfterAreSearched) {
    for (int at = 1; at <= 8; ++at) {
        ContourScreen s(FramesWith(FiveMarkFrame(), at, 10));
        optik_oku2& screen = s.open();
        s.frames(9);
        // True for 3, 5 and 7. Position 1 is odd but comes before the first search, and the even
        // positions fall between two searches.
        const bool searched = at >= 3 && at % 2 == 1;
        EXPECT_EQ(screen.frozen(), searched) << "five marks in frame " << at;
        if (searched) {
            EXPECT_EQ(s.camera->stops, 1) << at;
            EXPECT_EQ(s.camera->framesDelivered(), at + 1) << "the frame after stops the camera";
        } else {
            EXPECT_EQ(s.camera->stops, 0) << at;
        }
    }
}

TEST(ContourScreen, FewerThanFiveMarksNeverFreeze) {
    // Four marks, and four marks beside a square of two levels, which is no mark.
    cv::Mat withShallow = FourMarkFrame();
    // The shallow square lies in the middle of the sheet, clear of the corner marks, so it forms a
    // nesting of its own and cannot change theirs.
    scan::testing::DrawNestedSquare(withShallow, {240, 320}, 15, 5, 2);
    for (const cv::Mat& frame : {FourMarkFrame(), withShallow}) {
        ContourScreen s(Frames(12, frame));
        optik_oku2& screen = s.open();
        // All twelve frames are delivered, which gives five searches, at frames 3, 5, 7, 9 and 11.
        // The count of 4 below therefore also shows that marks do not add up from one search to
        // the next.
        s.frames(11);
        EXPECT_FALSE(screen.frozen());
        EXPECT_EQ(screen.marksFound(), 4);
        EXPECT_FALSE(screen.corners().has_value());
        // Pair distances are recorded only once five marks are there. Records left behind here
        // would take part in the sort of a later search and could change its corners.
        EXPECT_TRUE(screen.pairRecords().empty());
        EXPECT_EQ(s.camera->stops, 0);
        EXPECT_TRUE(SamePicture(s.surface().picture, frame)) << "still live";
        EXPECT_EQ(s.logCount("p1:"), 0);
    }
}

// A mark is a contour with exactly five levels of first children below it. A deeper nesting still
// has just one such contour in its chain, so four or five squares count once. The four corner
// marks are always there, so the square in the middle decides between 4 and 5 and with that
// whether the screen freezes.
TEST(ContourScreen, EveryNestingOfThreeOrMoreSquaresIsOneMark) {
    struct Row { int levels; int marks; };
    for (const Row row : {Row{1, 4}, Row{2, 4}, Row{3, 5}, Row{4, 5}, Row{5, 5}}) {
        cv::Mat frame = FourMarkFrame();
        scan::testing::DrawNestedSquare(frame, {240, 320}, 25, 5, row.levels);
        ContourScreen s(Frames(4, frame));
        optik_oku2& screen = s.open();
        s.frames(2);
        EXPECT_EQ(screen.marksFound(), row.marks) << row.levels << " levels";
        EXPECT_EQ(screen.frozen(), row.marks >= 5) << row.levels << " levels";
    }
}

// The corners a frame with exactly these marks freezes on.
SheetCorners CornersOf(const std::vector<cv::Point2d>& marks) {
    // Opening delivers frame 1 and two steps bring frame 3, the first one searched. The fourth
    // frame is only spare.
    ContourScreen s(Frames(4, FrameWithSquares(marks)));
    optik_oku2& screen = s.open();
    s.frames(2);
    EXPECT_EQ(screen.marksFound(), 5);
    EXPECT_TRUE(screen.corners().has_value());
    // The corners are returned by value because the screen ends with this function. If none were
    // found, the expectation above has already failed and the default value avoids reading an
    // empty optional.
    return screen.corners().value_or(SheetCorners{});
}

TEST(ContourScreen, SixMarksCountAllButUseTheFirstFive) {
    // findContours lists the marks from the bottom of the picture up, so the topmost
    // mark is the sixth and is left out, whichever it is.
    struct Row {
        const char* what;
        cv::Point2d extra;   // added to the five of FiveMarkFrame
        cv::Point2d sixth;   // the mark left out
    };
    // In the first row the extra mark at y = 20 lies above all others and is the sixth itself. In
    // the second the extra is at y = 320, so the topmost marks are the two corners at y = 40, and
    // the left one of them is listed last.
    const Row rows[] = {
        {"an extra mark above the others", {240, 20}, {240, 20}},
        {"an extra mark in the middle", {240, 320}, kCornerMarks[0]},
    };
    for (const Row& row : rows) {
        std::vector<cv::Point2d> marks = kCornerMarks;
        marks.push_back(kFifthMark);
        marks.push_back(row.extra);
        ContourScreen s(Frames(4, FrameWithSquares(marks)));
        optik_oku2& screen = s.open();
        s.frames(2);
        EXPECT_EQ(screen.marksFound(), 6) << row.what;
        ASSERT_TRUE(screen.frozen()) << row.what;
        // Five marks make 5 * 4 / 2 = 10 pairs. Six would make 15, so this shows that the sixth
        // mark never enters the distances.
        EXPECT_EQ(screen.pairRecords().size(), 10u) << row.what;

        std::vector<cv::Point2d> firstFive;
        std::copy_if(marks.begin(), marks.end(), std::back_inserter(firstFive),
                     [&](cv::Point2d m) { return cv::norm(m - row.sixth) > 1; });
        ASSERT_EQ(firstFive.size(), 5u) << row.what;
        // The reference comes from a second screen that sees only the five marks expected to be
        // used. The same marks give the same centres, which is why the comparison below can be as
        // tight as 1e-9.
        const SheetCorners expected = CornersOf(firstFive);
        const SheetCorners got = *screen.corners();
        const cv::Point2d gotPoints[4] = {got.p1Point, got.p2Point, got.p3Point, got.p4Point};
        const cv::Point2d expectedPoints[4] = {expected.p1Point, expected.p2Point, expected.p3Point,
                                               expected.p4Point};
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(cv::norm(gotPoints[i] - expectedPoints[i]), 1e-9) << row.what << ": p" << i + 1;
            EXPECT_GT(cv::norm(gotPoints[i] - row.sixth), 1) << row.what << ": p" << i + 1 << " is the sixth mark";
        }
    }
}

TEST(ContourScreen, FirstFrameWithFiveMarksFreezesAndShowsTheCorrectedPicture) {
    const cv::Mat five = FiveMarkFrame();
    // Frame 5 has five marks again and would be searched if the screen were still live. It is
    // there to show that the first freeze is final.
    ContourScreen s(Frames{PaperFrame(), PaperFrame(), five, PaperFrame(), five, PaperFrame()});
    optik_oku2& screen = s.open();
    s.frames(2);
    ASSERT_TRUE(screen.frozen());
    EXPECT_EQ(screen.marksFound(), 5);

    // The corner line: four centres, each found again in it digit for digit.
    ASSERT_EQ(s.logCount("p1:"), 1);
    std::string line;
    for (const auto& l : s.host.log.lines)
        if (l.text.rfind("p1:", 0) == 0) line = l.text;
    // The number pattern also admits a minus sign, although a minus separates x from y, so the
    // whole line has to match for the groups to fall into place. An exponent would not match.
    const std::regex format(R"(p1:([-0-9.]+)-([-0-9.]+)----p2:([-0-9.]+)-([-0-9.]+)----)"
                            R"(p3:([-0-9.]+)-([-0-9.]+)----p4:([-0-9.]+)-([-0-9.]+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    const auto corners = screen.corners();
    ASSERT_TRUE(corners.has_value());
    const cv::Point2d points[4] = {corners->p1Point, corners->p2Point, corners->p3Point, corners->p4Point};
    for (int i = 0; i < 4; ++i) {
        // Group 0 is the whole match, so point i has its x in group 2i + 1 and its y in 2i + 2; p3
        // uses 5 and 6. Exact equality needs the log to print enough digits to restore the same
        // double.
        EXPECT_EQ(std::stod(m[2 * i + 1]), points[i].x) << line;
        EXPECT_EQ(std::stod(m[2 * i + 2]), points[i].y) << line;
        // One pixel of tolerance is far less than the 78 pixels between the fifth mark and its
        // nearest corner, so choosing the fifth mark by mistake fails here.
        const bool atAMark = std::any_of(kCornerMarks.begin(), kCornerMarks.end(), [&](cv::Point2d c) {
            return cv::norm(c - points[i]) < 1;
        });
        EXPECT_TRUE(atAMark) << "p" << i + 1 << " is a corner mark's centre";
    }

    // The sprite shows the corrected picture as the warp leaves it.
    const cv::Mat& corrected = screen.correctedPicture();
    ASSERT_EQ(corrected.size(), cv::Size(kFrameWidth, kFrameHeight));
    EXPECT_TRUE(SamePicture(s.sprite().picture, corrected));
    EXPECT_GT(RedPixels(corrected), 0) << "the marks' boxes were drawn before the warp";
    EXPECT_EQ(s.camera->stops, 0) << "the camera stops in the next frame";

    s.frames(1);
    EXPECT_EQ(s.camera->stops, 1);
    const cv::Mat& shown = s.surface().picture;
    // The warp leaves its result upside down. The sprite gets it as it is, while the camera
    // surface gets it flipped about the horizontal axis.
    ASSERT_TRUE(SamePicture(shown, Flipped(corrected))) << "the camera surface shows it upright";
    // Each corner of the 480 x 640 rectangle lies on a mark's dark centre.
    for (const cv::Point corner : {cv::Point(1, 1), cv::Point(478, 1), cv::Point(1, 638), cv::Point(478, 638)})
        EXPECT_TRUE(IsInk(shown, corner.x, corner.y)) << corner;

    // Frame 3 froze the screen and frame 4 stopped the camera, so the count stays at 4 although
    // the list holds six frames.
    s.frames(3);
    EXPECT_EQ(s.camera->framesDelivered(), 4) << "the search never resumes";
    EXPECT_EQ(s.logCount("p1:"), 1);
}

TEST(ContourScreen, PlayAfterTheFreezeShowsTheCorrectedPictureAgain) {
    ContourScreen s(FramesWith(FiveMarkFrame(), 3, 8));
    optik_oku2& screen = s.open();
    // These steps deliver frames 2, 3 and 4: the search freezes on the third and the fourth stops
    // the camera.
    s.frames(3);
    ASSERT_EQ(s.camera->stops, 1);
    ASSERT_TRUE(s.screen().tap("playButton"));
    s.frames(1);
    EXPECT_EQ(s.camera->stops, 2) << "the next frame stops the source again";
    EXPECT_TRUE(SamePicture(s.surface().picture, Flipped(screen.correctedPicture())));
    EXPECT_EQ(s.logCount("p1:"), 1);
}

TEST(ContourScreen, PauseKeepsTheLastFrameAndPlayGoesOn) {
    // Frames that tell themselves apart: four marks, then paper.
    Frames frames{FourMarkFrame()};
    for (int i = 0; i < 6; ++i) frames.push_back(PaperFrame());
    ContourScreen s(frames);
    optik_oku2& screen = s.open();
    // Only the opening frame, the one with four marks, has been shown so far, so the picture tells
    // whether any paper frame slipped through during the pause.
    screen.press("OnPauseButtonClick");
    EXPECT_FALSE(s.camera->isPlaying());
    s.frames(2);
    EXPECT_EQ(s.camera->framesDelivered(), 1) << "no frames while paused";
    EXPECT_EQ(s.camera->stops, 0) << "the camera is paused, not released";
    EXPECT_TRUE(SamePicture(s.surface().picture, FourMarkFrame())) << "the last frame stays on the screen";

    screen.press("OnPlayButtonClick");
    s.frames(1);
    EXPECT_TRUE(s.camera->isPlaying());
    EXPECT_EQ(s.requested.size(), 1u) << "the same source goes on";
    EXPECT_EQ(s.camera->framesDelivered(), 2);
    EXPECT_TRUE(SamePicture(s.surface().picture, PaperFrame()));
}

TEST(ContourScreen, StopReleasesThePictureAndPlayOpensTheSourceAgain) {
    // All eight frames are alike, so the picture after playing again compares equal whichever
    // frame the source goes on with. Four marks never freeze the screen, so the stop counted below
    // comes from the button alone.
    ContourScreen s(Frames(8, FourMarkFrame()));
    optik_oku2& screen = s.open();
    screen.press("OnStopButtonClick");
    EXPECT_FALSE(s.camera->isPlaying());
    EXPECT_EQ(s.camera->stops, 1);
    EXPECT_TRUE(s.surface().picture.empty()) << "the released source takes its texture along";
    screen.press("OnPlayButtonClick");
    s.frames(1);
    EXPECT_TRUE(s.camera->isPlaying());
    EXPECT_TRUE(SamePicture(s.surface().picture, FourMarkFrame()));
}

TEST(ContourScreen, AnErrorInTheSearchIsLoggedAndTheNextSearchRunsTwoFramesLater) {
    // A picture of two channels, which the grey conversion refuses.
    const cv::Mat twoChannels(kFrameHeight, kFrameWidth, CV_8UC2, cv::Scalar(200, 200));
    Frames frames = FramesWith(twoChannels, 3, 7);
    // Index 4 is the fifth frame, the next one searched after the third. Finding its marks proves
    // that the error neither ended the searching nor shifted its rhythm.
    frames[4] = FiveMarkFrame();
    ContourScreen s(frames);
    optik_oku2& screen = s.open();
    s.frames(2);
    ASSERT_EQ(s.logCount("Reader Error: "), 1);
    EXPECT_TRUE(s.host.log.contains("Invalid number of channels")) << "the error's description";
    EXPECT_TRUE(s.host.log.lines.back().error);
    EXPECT_FALSE(screen.frozen());
    s.frames(2);
    EXPECT_TRUE(screen.frozen());
}

TEST(ContourScreen, BackAndRestartLoadTheirScenes) {
    ContourScreen s(FramesWith(FiveMarkFrame(), 3, 8));
    // The reference is not kept, because the restart replaces the screen. Each later check fetches
    // the current one through s.screen().
    s.open();
    s.frames(3);
    ASSERT_TRUE(s.screen().frozen());
    ASSERT_TRUE(s.screen().tap("restartButton"));
    // A scene change takes effect with the next frame, not within the tap.
    s.frames(1);
    EXPECT_EQ(s.host.engine().currentSceneName(), "optik_oku2");
    EXPECT_FALSE(s.screen().frozen()) << "a fresh screen is live again";
    EXPECT_TRUE(s.screen().pairRecords().empty());

    s.host.runner().engine().backKey();
    s.frames(1);
    EXPECT_EQ(s.host.engine().currentSceneName(), "menu");
}

TEST(ContourScreen, ChangeCameraAsksForTheOtherFacing) {
    ContourScreen s(Frames(6, PaperFrame()));
    optik_oku2& screen = s.open();
    // The new camera is requested within the press itself, but its mirroring is checked only after
    // a frame has run. s.camera then points to the new camera, since the fixture's factory updates
    // it on each request.
    screen.press("OnChangeCameraButtonClick");
    ASSERT_EQ(s.requested.size(), 2u);
    EXPECT_TRUE(s.requested[1].requestedIsFrontFacing);
    s.frames(1);
    EXPECT_TRUE(s.camera->flipped()) << "the front camera is mirrored";
    screen.press("OnChangeCameraButtonClick");
    ASSERT_EQ(s.requested.size(), 3u);
    EXPECT_FALSE(s.requested[2].requestedIsFrontFacing);
}

}  // namespace
}  // namespace zenvor::contour::testing
