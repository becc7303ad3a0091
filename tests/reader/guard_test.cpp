/*
 * Tests the sheet guard by reading the same frame with and without it, where the true corners or
 * answers are known. Exact() gives the reading by the rules alone; its marks, corners and
 * corrected picture are then often handed to the guard's functions directly. CornersAreWrong and
 * TrueCorners, or the simulated photo's truth, decide whether the rules were right, and so whether
 * the guard should refuse or accept. Hand-built flat sheets cover the individual refusal reasons.
 */
#include "scan/reader/guard.h"

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "misread_fixtures.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::scan {
namespace {

using testing::Apply;
using testing::CameraPose;
using testing::DrawSheetFrame;
using testing::DrawSheetOnTable;
using testing::Photograph;
using testing::SheetScene;
using testing::TableScene;
using testing::TableSceneToFrame;

// With the guard off, a reading keeps the corners the rules chose even when they are wrong, which
// lets a test judge those corners itself.
ReadOptions Exact() {
    ReadOptions o;
    o.guard = false;
    return o;
}

// Far from every true corner: the reading's corners are not the sheet's.
bool CornersAreWrong(const SheetReading& r, const Corners& truth) {
    // Corners are compared index by index, so four correct points in a turned order count as wrong
    // too. One corner more than 5 frame pixels away is enough.
    for (int i = 0; i < 4; ++i)
        if (cv::norm(r.corners[i] - truth[i]) > 5) return true;
    return false;
}

Corners TrueCorners(const cv::Matx33d& sheetToFrame) {
    // The order top-left, top-right, bottom-right, bottom-left has to match that of
    // SheetReading::corners, because CornersAreWrong pairs them by index.
    return {Apply(sheetToFrame, {0, 0}), Apply(sheetToFrame, {kSheetWidth, 0}),
            Apply(sheetToFrame, {kSheetWidth, kWarpHeight}), Apply(sheetToFrame, {0, kWarpHeight})};
}

TEST(SheetGuard, DropsThePaperOutlineTakenForAMark) {
    struct Case {
        std::string name;
        cv::Point2d orientationMark;
        double paperMargin;
    };
    const Case cases[] = {
        {"orientation mark inside the sheet", {320, 60}, 60},
        {"orientation mark above the top line", {320, -60}, 140},
    };
    for (const Case& c : cases) {
        // A new TableScene has one mark broken; the last step of the loop turns that off.
        TableScene scene;
        scene.sheet.orientationMark = c.orientationMark;
        scene.sheet.margin = c.paperMargin;
        const cv::Mat frame = DrawSheetOnTable(scene);
        // The paper lies in the middle of the frame, so a mark found within 3 pixels of this point
        // is the paper's outline.
        const cv::Point2d paperCentre(frame.cols / 2.0, frame.rows / 2.0);

        const SheetReading exact = ReadSheet(frame, Exact());
        // The outline replaces the broken mark and the count is still five, so counting marks
        // cannot reveal the mistake.
        ASSERT_EQ(exact.marks.size(), 5u) << c.name << ": " << exact.error.detail;
        bool outlineIsAMark = false;
        for (const auto& m : exact.marks) outlineIsAMark |= cv::norm(m - paperCentre) < 3;
        EXPECT_TRUE(outlineIsAMark) << c.name;
        ASSERT_TRUE(exact.read) << c.name << ": the rules alone read it, " << exact.error.detail;

        ReadOptions searchOnly;
        // Completion would repair this frame, as shown further down, so it is switched off to see
        // the guard's refusal by itself.
        searchOnly.completeMarks = false;
        const SheetReading guarded = ReadSheet(frame, searchOnly);
        EXPECT_FALSE(guarded.read) << c.name;
        EXPECT_EQ(guarded.error.kind, ReadFailure::NotASheet) << c.name << ": " << guarded.error.detail;
        // A refused frame must not hand on a picture warped from the wrong corners.
        EXPECT_TRUE(guarded.corrected.empty()) << c.name;

        // Completing the marks takes the broken mark, a dark square of the others' size,
        // in place of the outline: the sheet is read from its true corners.
        const SheetReading completed = ReadSheet(frame, {});
        ASSERT_TRUE(completed.read) << c.name << ": " << completed.error.detail;
        const cv::Point2d sheetCorners[4] = {{0, 0}, {kSheetWidth, 0}, {kSheetWidth, kWarpHeight}, {0, kWarpHeight}};
        // Corners are compared in order, so a turned sheet would fail here as well as a shifted
        // one.
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(completed.corners[i] - TableSceneToFrame(scene, sheetCorners[i])), 2.0)
                << c.name << ": corner " << i;

        // The same scene with the mark intact reads, guard or not.
        scene.breakMark = false;
        const SheetReading whole = ReadSheet(DrawSheetOnTable(scene), {});
        EXPECT_TRUE(whole.read) << c.name << ": " << whole.error.detail;
    }
}

TEST(SheetGuard, RefusesTheRulesQuarterTurnAndReadsTheMarksInPerspective) {
    SheetScene scene;
    scene.answers = "ABCDE";
    cv::Matx33d sheetToFrame;
    const CameraPose pose{10, 0, 30, 0.55};
    const cv::Mat frame = Photograph(scene, pose, {1280, 960}, &sheetToFrame);
    const Corners truth = TrueCorners(sheetToFrame);

    const SheetReading exact = ReadSheet(frame, Exact());
    ASSERT_TRUE(exact.read) << exact.error.detail;
    // The rules have to misread this pose, otherwise the rest of the test would show nothing about
    // the guard.
    ASSERT_TRUE(CornersAreWrong(exact, truth));
    // A quarter turn: the true bottom-left is taken for the top-left.
    EXPECT_LT(cv::norm(exact.corners[0] - truth[3]), 3);

    // The guard refuses the rules' corners for their proportions ...
    EXPECT_EQ(SheetGuardRejectsFrame(exact.marks, exact.corners, frame),
              "guard: sheet proportions implausible");
    // ... and the same marks ordered as a sheet in perspective has them read right.
    ReadOptions keyed;
    keyed.key = "ABCDE";
    const SheetReading guarded = ReadSheet(frame, keyed);
    ASSERT_TRUE(guarded.read) << guarded.error.detail;
    EXPECT_FALSE(CornersAreWrong(guarded, truth));
    // The key equals the answers drawn, so five matches show that the bubbles were sampled in
    // their right places and not on a turned sheet.
    EXPECT_EQ(guarded.answers.dogru, 5);
}

// The corners and orientation mark of a flat sheet at 1 frame pixel per sheet pixel,
// shifted by 50, and its corrected picture: blank paper with a dark centre square at
// each corner, as the warp of a real sheet shows it.
struct FlatSheet {
    std::vector<cv::Point2d> marks;
    Corners corners;
    cv::Mat corrected;
};

FlatSheet Flat(cv::Point2d orientation) {
    FlatSheet f;
    const cv::Point2d at(50, 50);
    f.corners = {at, at + cv::Point2d(kSheetWidth, 0), at + cv::Point2d(kSheetWidth, kWarpHeight),
                 at + cv::Point2d(0, kWarpHeight)};
    // The marks are listed separately from the corners, with the orientation mark third and the
    // bottom corners right to left within the list's end. A case that moves a corner must
    // therefore rebuild this list, or the two would disagree.
    f.marks = {f.corners[0], f.corners[1], at + orientation, f.corners[3], f.corners[2]};
    f.corrected = testing::BlankSheet();
    // Each square is centred on its corner, so only about a quarter of it falls inside the
    // picture: at the top-left, the first 8 rows and columns. OpenCV clips the rest.
    for (const cv::Point2d c : {cv::Point2d(0, 0), cv::Point2d(kSheetWidth, 0),
                                cv::Point2d(kSheetWidth, kWarpHeight), cv::Point2d(0, kWarpHeight)})
        cv::rectangle(f.corrected, cv::Rect(cv::Point(c) - cv::Point(8, 8), cv::Size(16, 16)),
                      testing::kInk, cv::FILLED);
    return f;
}

TEST(SheetGuard, EachTestNamesWhatIsWrong) {
    struct Case {
        std::string name;
        FlatSheet sheet;
        // No value means the guard accepts the sheet. Otherwise the text must match exactly.
        std::optional<std::string> reason;
    };
    std::vector<Case> cases;
    cases.push_back({"orientation mark inside, upper half", Flat({320, 60}), std::nullopt});
    cases.push_back({"orientation mark above the top line", Flat({320, -60}), std::nullopt});
    cases.push_back({"orientation mark off centre", Flat({280, 100}), std::nullopt});
    {
        FlatSheet f = Flat({320, 60});
        // The order becomes top-left, bottom-left, bottom-right, top-right: still convex, but
        // running the other way round.
        std::swap(f.corners[1], f.corners[3]);
        cases.push_back({"counter-clockwise", f, "guard: corners not a convex clockwise quadrilateral"});
    }
    {
        FlatSheet f = Flat({320, 60});
        // The order becomes top-left, bottom-right, top-right, bottom-left, so two sides cross.
        std::swap(f.corners[1], f.corners[2]);
        cases.push_back({"crossed", f, "guard: corners not a convex clockwise quadrilateral"});
    }
    {
        FlatSheet f = Flat({320, 60});
        // 640 / 1.286 is about 498, and times 1.65 about 821, so the bottom corners move to y =
        // 871 while the width stays 640.
        for (auto* p : {&f.corners[2], &f.corners[3]}) p->y = 50 + 640 / 1.286 * 1.65;
        // The orientation mark keeps its place, {320, 60} shifted by 50.
        f.marks = {f.corners[0], f.corners[1], {370, 110}, f.corners[3], f.corners[2]};
        cases.push_back({"too tall for the sheet", f, "guard: sheet proportions implausible"});
    }
    {
        FlatSheet f = Flat({320, 60});
        f.corners[1].y += 100, f.corners[2].y -= 100;  // the right side 2.6 times shorter
        // With the line above, each right-hand corner has moved 160 towards the other, which takes
        // 320 off that side.
        f.corners[1].y += 60, f.corners[2].y -= 60;
        // The top edge now slopes and passes y = 130 at x = 370. At y = 210 the orientation mark
        // stays below it, inside the sheet.
        f.marks = {f.corners[0], f.corners[1], {370, 210}, f.corners[3], f.corners[2]};
        cases.push_back({"one side far too short", f, "guard: sheet proportions implausible"});
    }
    // At y = 300 the mark is past the middle of the sheet, near 249, yet still closer to the
    // centre than the corners are, so the test for the half has to catch it.
    cases.push_back({"orientation mark in the lower half", Flat({320, 300}),
                     "guard: orientation mark not in the upper half"});
    // The mark is about 499 from the sheet's centre and the corners about 405, so it is no longer
    // the nearest. At y = -60, accepted above, it is about 309 away.
    cases.push_back({"orientation mark far above the sheet", Flat({320, -250}),
                     "guard: orientation mark not nearest the centre"});
    {
        FlatSheet f = Flat({320, 60});
        // The paper patch covers the whole visible part of the bottom-right square; the other
        // three corners stay dark.
        cv::rectangle(f.corrected, cv::Rect(630, 487, 10, 10), testing::kPaper, cv::FILLED);
        cases.push_back({"paper at a corner", f, "guard: no dark mark centre at the bottom-right corner"});
    }
    {
        FlatSheet f = Flat({320, 60});
        // This drops the bottom-right mark but leaves all four corners in place, so only the
        // number of marks can be the reason.
        f.marks.pop_back();
        cases.push_back({"four marks", f, "guard: 4 marks, need 5"});
    }
    for (const Case& c : cases)
        EXPECT_EQ(SheetGuardRejects(c.sheet.marks, c.sheet.corners, c.sheet.corrected), c.reason)
            << c.name;
}

TEST(SheetGuard, OrientationMarkLandsWhereThePrintHasIt) {
    SheetScene scene;
    // The mark is off the sheet's middle, so a left-right mix-up would move it from x = 300 to 340
    // and fail the tolerance of 2 sheet pixels.
    scene.orientationMark = {300, 70};
    cv::Matx33d sheetToFrame;
    const cv::Mat frame = Photograph(scene, {-12, -20, 0, 0.55}, {1280, 960}, &sheetToFrame);
    const SheetReading r = ReadSheet(frame, {});
    ASSERT_TRUE(r.read) << r.error.detail;
    const auto onSheet = OrientationMarkOnSheet(r.marks, r.corners);
    ASSERT_TRUE(onSheet.has_value());
    EXPECT_LT(cv::norm(*onSheet - scene.orientationMark), 2.0) << *onSheet;
}

// Over poses from square-on to strong perspective, with the orientation mark inside
// the sheet (small rank margins: strong tilts swap them) and above it (wide margins):
// the guard drops exactly the frames whose corners the rules alone got wrong, and such
// a frame is then read only from the marks ordered as a sheet in perspective has them,
// and right.
TEST(SheetGuard, DropsExactlyTheFramesTheRulesMisread) {
    // These counts are checked after the loops, so that the test cannot pass without having met
    // each kind of frame.
    int right = 0, misread = 0, reordered = 0;
    for (const cv::Point2d o : {cv::Point2d(320, 60), cv::Point2d(300, 70), cv::Point2d(320, -60)}) {
        for (const CameraPose& pose :
             {CameraPose{0, 0, 0, 0.6}, CameraPose{12, 20, 0, 0.55}, CameraPose{-12, -20, 0, 0.55},
              CameraPose{5, 0, 20, 0.55}, CameraPose{-5, 15, -15, 0.55}, CameraPose{-8, 12, -15, 0.55},
              CameraPose{0, -25, 0, 0.6}, CameraPose{0, 0, -25, 0.6}}) {
            SheetScene scene;
            scene.orientationMark = o;
            // At the default scale of 1.6 a mark at y = -60 lies 96 frame pixels above the top
            // line and reaches 19 more. A margin of 140 holds it, while the default 60 would cut
            // it off.
            scene.margin = 140;
            scene.answers = "ABCDE";
            const std::string name = "orientation " + std::to_string(o.x) + "," + std::to_string(o.y) +
                                     ", roll " + std::to_string(pose.rollDeg) + ", tilt " +
                                     std::to_string(pose.tiltXDeg) + "/" + std::to_string(pose.tiltYDeg);
            cv::Matx33d sheetToFrame;
            const cv::Mat frame = Photograph(scene, pose, {1280, 960}, &sheetToFrame);
            const SheetReading exact = ReadSheet(frame, Exact());
            if (!exact.read) continue;  // a mark lost at the steepest views: no read to judge
            // The guard is asked directly about the rules' own corners. ReadSheet with the guard
            // on may go on to try another order of the marks, so its result alone would not show a
            // refusal.
            const auto rejected = SheetGuardRejects(exact.marks, exact.corners, exact.corrected);
            ReadOptions guarded;
            guarded.key = "ABCDE";
            const SheetReading r = ReadSheet(frame, guarded);
            if (CornersAreWrong(exact, TrueCorners(sheetToFrame))) {
                ++misread;
                EXPECT_TRUE(rejected.has_value()) << name;
                // A misread frame may end unread. If it is read after all, both its corners and
                // its five answers must be right.
                if (r.read) {
                    ++reordered;
                    EXPECT_FALSE(CornersAreWrong(r, TrueCorners(sheetToFrame))) << name;
                    EXPECT_EQ(r.answers.dogru, 5) << name;
                }
            } else {
                ++right;
                EXPECT_EQ(rejected, std::nullopt) << name;
                EXPECT_EQ(r.answers.dogru, 5) << name << ": " << r.error.detail;
            }
        }
    }
    // Three mark positions and eight poses make 24 frames. At least half must be read right by the
    // rules and at least four misread, so both branches are exercised.
    EXPECT_GE(right, 12);
    EXPECT_GE(misread, 4);
    EXPECT_GE(reordered, 1);
}

// The first sheets of each sample-photo folder (same layouts, papers, levels and
// seeds as the folders the form tests write), every frame: each one the rules read
// right, the guard lets through.
TEST(SheetGuard, DropsNoFrameOfAGoodSheetInTheSamplePhotos) {
    struct Folder {
        const char* name;
        int layout;
        form::Paper paper;
        const char* level;
    };
    const Folder folders[] = {{"q20_clean", 0, form::Paper::A4, "clean"},
                              {"q30_clean", 1, form::Paper::A4, "clean"},
                              {"q40_clean", 2, form::Paper::A5, "clean"},
                              {"q20_normal", 0, form::Paper::A5, "normal"},
                              {"q30_normal", 1, form::Paper::A4, "normal"},
                              {"q40_normal", 2, form::Paper::A4, "normal"}};
    constexpr int kSheets = 4, kFrames = 2;
    int judged = 0;
    for (const Folder& f : folders) {
        const Layout& layout = kLayouts[f.layout];
        // Folders with the same layout share a seed, so the clean and the normal one start from
        // the same student sequence.
        const std::uint64_t seed = 100 + f.layout;
        std::mt19937_64 students(seed);
        for (int s = 0; s < kSheets; ++s) {
            form::FilledForm filled = form::RandomForm(layout, students);
            // Form and darkness are drawn from one generator, so changing the order or adding a
            // draw would alter the sheets that follow in the folder.
            filled.darkness = std::uniform_real_distribution<double>(0.6, 1.0)(students);
            const auto shots = form::SimulateHandHeld(form::FormGeometryFor(f.paper), filled,
                                                      *form::PhotoSettingsForLevel(f.level),
                                                      kFrames, seed * 1000 + s);
            for (size_t i = 0; i < shots.size(); ++i) {
                ReadOptions options = Exact();
                // The key only has to fit the layout's length; the answers read are compared with
                // the photo's truth and not graded.
                options.key = std::string(layout.capacity, 'A');
                const SheetReading exact = ReadSheet(shots[i].rgba, options);
                // Code, answers and number must all agree with the truth. Frames the rules misread
                // are passed over, since the guard may rightly refuse them.
                const bool right = exact.read && exact.code == shots[i].truth.code &&
                                   exact.answers.answers == shots[i].truth.answers &&
                                   exact.numberText == shots[i].truth.number;
                if (!right) continue;
                ++judged;
                EXPECT_EQ(SheetGuardRejects(exact.marks, exact.corners, exact.corrected), std::nullopt)
                    << f.name << " sheet " << s << " frame " << i;
            }
        }
    }
    // Six folders, four sheets and two frames make 48 frames, of which the rules must read at
    // least 40 right for the result to count.
    EXPECT_GE(judged, 40);
}

}  // namespace
}  // namespace zenvor::scan

namespace zenvor::scan {
namespace {

// Forms printed by others: marks of other sizes, a smaller centre square, the
// orientation mark higher or lower. Hand-held photos at 1280 x 720; every frame the
// rules alone read right must pass the guard. Prints one row per form.
TEST(SheetGuard, DropsNoFrameOfAnyConformingFormVariant) {
    struct Variant {
        const char* name;
        double side, centre, orientationY;
    };
    const Variant variants[] = {
        {"house form 40/16, y -60", 40, 16, -60},
        {"smallest centre square 3", 40, 3, -60},
        {"centre square 4", 40, 4, -60},
        {"largest marks 56/22", 56, 22, -60},
        {"smallest marks 24/8", 24, 8, -60},
        {"orientation mark high, y -160", 40, 16, -160},
        {"orientation mark low, y 40", 40, 16, 40},
    };
    constexpr int kSheets = 6, kFrames = 2;
    for (const Variant& v : variants) {
        // The geometry is built anew for each variant, so no change carries over to the next.
        form::FormGeometry geometry = form::FormGeometryFor(form::Paper::A4);
        form::SetMarkSize(geometry, v.side, v.centre);
        geometry.orientationMark.y = v.orientationY;
        // Checked after both changes, so the variant is known to be a permitted form before frames
        // are judged on it.
        ASSERT_EQ(form::MarkRefusal(geometry), "") << v.name;
        // The same seed for each variant gives the same filled sheets, so differences between the
        // printed rows come from the form and not from the students.
        std::mt19937_64 students(31);
        int readByRules = 0, dropped = 0, rightWithGuard = 0;
        for (int s = 0; s < kSheets; ++s) {
            // Six sheets go through the three layouts twice.
            const Layout& layout = kLayouts[s % 3];
            const form::FilledForm filled = form::RandomForm(layout, students);
            const auto shots = form::SimulateHandHeld(geometry, filled, *form::PhotoSettingsForLevel("normal"),
                                                      kFrames, 500 + s);
            for (const auto& shot : shots) {
                ReadOptions options = Exact();
                options.key = std::string(layout.capacity, 'A');
                const SheetReading exact = ReadSheet(shot.rgba, options);
                const auto right = [&](const SheetReading& r) {
                    return r.read && r.code == shot.truth.code && r.answers.answers == shot.truth.answers &&
                           r.numberText == shot.truth.number;
                };
                if (!right(exact)) continue;
                ++readByRules;
                // Only the guard changes between the two readings, so a frame lost here is lost
                // through it.
                options.guard = true;
                const SheetReading guarded = ReadSheet(shot.rgba, options);
                if (right(guarded)) ++rightWithGuard;
                else ++dropped;
                EXPECT_TRUE(right(guarded)) << v.name << ", sheet " << s << ": " << guarded.error.detail;
            }
        }
        std::printf("%-32s %2d of %2d frames read right by the rules, %d dropped by the guard\n", v.name,
                    readByRules, kSheets * kFrames, dropped);
        // At least 6 of the 12 frames must be read by the rules, or the variant would pass with
        // hardly a frame judged.
        EXPECT_GE(readByRules, kSheets * kFrames / 2) << v.name;
    }
}

}  // namespace
}  // namespace zenvor::scan
