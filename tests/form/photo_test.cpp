// The photo simulator: reproducible from its seed, truthful about what it shows,
// and a video that starts without the sheet and ends with it held.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "form/photo.h"
#include "form/video.h"
#include "helpers.h"

namespace zenvor::form::testing {
namespace {

// The layout index picks the form and the seed starts a generator of its own, so a test names its
// student by two numbers and no other test's draws can change the sheet.
FilledForm Student(int layout, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    return RandomForm(scan::kLayouts[layout], random);
}

// Size and type are compared first because cv::norm throws on two matrices that differ in either,
// and && stops before it is called. The infinity norm is the largest difference in any channel of
// any pixel, so 0 means the frames are identical.
bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(PhotoSimulator, SameSeedSameFramesOtherSeedOtherFrames) {
    const FormGeometry g = FormGeometryFor(Paper::A4);
    const FilledForm form = Student(0, 3);
    // The star needs a level that exists: for an unknown name the lookup gives an empty result, as
    // LevelsByName checks with "foggy".
    PhotoSettings s = *PhotoSettingsForLevel("normal");
    s.frameSize = {640, 480};
    const auto a = SimulateHandHeld(g, form, s, 2, 42);
    const auto b = SimulateHandHeld(g, form, s, 2, 42);
    const auto c = SimulateHandHeld(g, form, s, 2, 43);
    // This must stop the test on failure, since the loop below indexes both frames of each run.
    ASSERT_EQ(a.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(SamePixels(a[i].rgba, b[i].rgba)) << "frame " << i;
        EXPECT_FALSE(SamePixels(a[i].rgba, c[i].rgba)) << "frame " << i;
    }
    EXPECT_FALSE(SamePixels(a[0].rgba, a[1].rgba)) << "a hand-held sheet moves between frames";
    EXPECT_EQ(a[0].rgba.type(), CV_8UC4);
    EXPECT_EQ(a[0].rgba.size(), cv::Size(640, 480));
}

TEST(PhotoSimulator, LevelsByName) {
    for (const char* level : {"clean", "normal", "hard", "small", "far", "edge", "rough", "bow", "glare",
                              "shake", "faint", "erased"})
        EXPECT_TRUE(PhotoSettingsForLevel(level)) << level;
    // The list above catches a level dropped everywhere; this one catches a name that PhotoLevels
    // offers but the lookup does not know.
    for (const std::string_view level : PhotoLevels()) EXPECT_TRUE(PhotoSettingsForLevel(level)) << level;
    EXPECT_FALSE(PhotoSettingsForLevel("foggy"));
}

// The levels that add one hardship to normal photos add what their names say, and as much.
TEST(PhotoSimulator, SingleHardshipLevelsAreHardEnough) {
    const PhotoSettings bow = *PhotoSettingsForLevel("bow");
    // The limits are parts of the paper's width: on A4, 210 mm wide, 0.01 to 0.08 is a bow of 2.1
    // to 16.8 mm.
    EXPECT_DOUBLE_EQ(bow.bowPartMin, 0.01);
    EXPECT_DOUBLE_EQ(bow.bowPartMax, 0.08);
    const PhotoSettings shake = *PhotoSettingsForLevel("shake");
    EXPECT_GE(shake.motionBlurMinPx, 3);
    EXPECT_DOUBLE_EQ(shake.motionBlurPx, 4);
    // The glare's core washes the paper out to pure white in every photo.
    PhotoSettings glare = *PhotoSettingsForLevel("glare");
    glare.frameSize = {640, 480};
    const FilledForm form = Student(0, 3);
    for (std::uint64_t seed : {1, 2, 3}) {
        const SimulatedFrame f = SimulateHandHeld(FormGeometryFor(Paper::A4), form, glare, 1, seed)[0];
        cv::Mat white;
        // Both bounds are inclusive, so red, green and blue must be exactly 255 while alpha may be
        // anything. The result is a one-channel mask, which countNonZero needs.
        cv::inRange(f.rgba, cv::Scalar(255, 255, 255, 0), cv::Scalar(255, 255, 255, 255), white);
        // At 640 x 480 a frame has 307200 pixels, so the core must cover a little under 0.1 % of
        // it.
        EXPECT_GT(cv::countNonZero(white), 200) << "seed " << seed;
    }
}

// The pencil of a level: firm levels draw only the sheet's darkness (their sheets stay
// what they were); erased marks leave residues at 10-25 % of the pencil and do not
// change what the sheet reads; faint sheets are 30-60 % dark.
TEST(PencilVariety, LevelsDrawWhatTheySay) {
    const scan::Layout& layout = scan::kLayouts[2];
    for (const char* level : {"clean", "hard", "rough", "bow"}) {
        // Two generators with one seed walk in step: RandomForm takes the same draws from each, so
        // both forms are alike and both generators stand at the same place afterwards.
        std::mt19937_64 a(5), b(5);
        FilledForm plain = RandomForm(layout, a);
        // This is the next draw after the form, from 0.6 up to 1.0. It matches below only if
        // ApplyPencil makes the same draw first from the same range; a new draw put ahead of it
        // would change every sheet made from an old seed.
        const double before = std::uniform_real_distribution<double>(0.6, 1.0)(a);
        FilledForm drawn = RandomForm(layout, b);
        ApplyPencil(drawn, b, PencilForLevel(level));
        // The rough level is held only to the text check below; its darkness and residue are not
        // compared.
        if (std::string_view(level) != "rough") {
            EXPECT_DOUBLE_EQ(drawn.darkness, before) << level;
            // A form without erased marks has no residue table at all, rather than one full of
            // zeros, so code that indexes it must ask first.
            EXPECT_TRUE(drawn.residue.empty()) << level;
        }
        EXPECT_EQ(AnswerText(drawn), AnswerText(plain)) << level;
    }
    int residues = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        std::mt19937_64 r(seed);
        FilledForm f = RandomForm(layout, r);
        // The text is taken before the pencil is applied, because ApplyPencil changes the form in
        // place.
        const std::string text = AnswerText(f);
        ApplyPencil(f, r, PencilForLevel("erased"));
        EXPECT_EQ(AnswerText(f), text);
        for (int q = 0; q < layout.capacity; ++q)
            for (int j = 0; j < 5; ++j) {
                // Zero means that nothing was erased at this option.
                if (f.residue[q][j] == 0) continue;
                ++residues;
                // An answer is a bit mask with bit j for option j. With the mask 5, binary 00101,
                // options 0 and 2 are filled, so a residue may lie only on 1, 3 or 4.
                EXPECT_FALSE(f.answers[q] & (1 << j)) << "an erased mark on a filled option";
                // The residue is on the same scale as the darkness: at a darkness of 0.8 it must
                // lie between 0.08 and 0.20. The 1e-9 here and in the next check absorbs rounding
                // of the product.
                EXPECT_GE(f.residue[q][j], 0.1 * f.darkness - 1e-9);
                EXPECT_LE(f.residue[q][j], 0.25 * f.darkness + 1e-9);
            }
        // Starting again from the same seed gives the faint level the form that the erased level
        // had, before any pencil draws were taken.
        std::mt19937_64 r2(seed);
        FilledForm faint = RandomForm(layout, r2);
        ApplyPencil(faint, r2, PencilForLevel("faint"));
        EXPECT_GE(faint.darkness, 0.3);
        EXPECT_LE(faint.darkness, 0.6);
    }
    // Without a count the loop would also pass if no mark were ever erased. More than 40 over 20
    // sheets is more than two a sheet on average.
    EXPECT_GT(residues, 40);
}

TEST(PhotoSimulator, TruthCornersAreWhereTheReaderFindsTheMarks) {
    const FilledForm form = Student(1, 5);
    for (const Paper paper : {Paper::A4, Paper::A5}) {
        const auto frames =
            SimulateHandHeld(FormGeometryFor(paper), form, *PhotoSettingsForLevel("clean"), 1, 9);
        const FrameTruth& truth = frames[0].truth;
        EXPECT_TRUE(truth.sheetInView);
        // The code is written out rather than taken from kLayouts[1], so a change to the layout
        // table shows here.
        EXPECT_EQ(truth.code, "00010");
        EXPECT_EQ(truth.answers, AnswerText(form));
        EXPECT_EQ(truth.number, NumberText(form));
        // The reader gets the pixels and the layout but not the truth, so the corner check sets
        // the simulator's projection against the reader's own search for the marks.
        const scan::SheetReading r = scan::ReadSheet(frames[0].rgba, ReadAll(scan::kLayouts[1]));
        // A sheet that was not read has no corners worth comparing, so the test stops here. The
        // corners are then compared index by index, which needs the same order on both sides.
        ASSERT_TRUE(r.read) << r.error.detail;
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(r.corners[i] - truth.corners[i]), 1.5) << PaperName(paper) << " corner " << i;
    }
}

// The largest of the four distances, in frame pixels, so a hardship that moves a single corner
// still shows. It means something only for two frames shot from the same seed, where the camera's
// own movement cancels out.
double MaxCornerShift(const FrameTruth& a, const FrameTruth& b) {
    double most = 0;
    for (int i = 0; i < 4; ++i) most = std::max(most, cv::norm(a.corners[i] - b.corners[i]));
    return most;
}

// The green channel alone stands for brightness. That is enough because the result is only
// compared between two shots of the same scene.
double MeanLevel(const cv::Mat& rgba) { return cv::mean(rgba)[1]; }

// Grey weighs all three colours, so a pixel counts only when it is close to white: (255, 255, 200)
// gives about 249 and is left out. The comparison makes a mask of 0 and 255 for countNonZero.
int SaturatedPixels(const cv::Mat& rgba) {
    cv::Mat grey;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    return cv::countNonZero(grey >= 250);
}

// Each hardship alone on the clean scene draws from the seed (the same seed, the same
// frame), shows as it should against the same scene without it, and leaves the truth
// the sheet's: a bent sheet read by the reader gives its answers, with the corners
// where the truth puts the bent sheet's marks.
TEST(PhotoSimulator, HardshipsFollowTheSeedShowAndLeaveTheTruth) {
    using Frame = SimulatedFrame;
    // Each row changes the clean settings through add, judges the result against the flat frame
    // through shows, and says with bent whether the paper changes shape and must go through the
    // reader. The lambdas become plain function pointers, so they cannot capture anything and
    // carry their limits inside.
    const struct {
        const char* name;
        void (*add)(PhotoSettings&);
        bool (*shows)(const Frame& flat, const Frame& hard);
        bool bent;
    } cases[] = {
        {"bow", [](PhotoSettings& s) { s.bowMm = 6; },
         [](const Frame& f, const Frame& h) { return MaxCornerShift(f.truth, h.truth) > 0.5; }, true},
        // The curl may stop short of the corner marks.
        {"lifted edge", [](PhotoSettings& s) { s.liftMm = 6; },
         [](const Frame& f, const Frame& h) { return !SamePixels(f.rgba, h.rgba); }, true},
        {"fold", [](PhotoSettings& s) { s.foldChance = 1, s.foldMm = 5; },
         [](const Frame& f, const Frame& h) { return MaxCornerShift(f.truth, h.truth) > 0.05; }, true},
        {"shake", [](PhotoSettings& s) { s.motionBlurPx = 4; },
         [](const Frame& f, const Frame& h) {
             // The shift must be exactly 0: blur changes pixels only, and the draws it makes must
             // not disturb those that place the sheet.
             return MaxCornerShift(f.truth, h.truth) == 0 && !SamePixels(f.rgba, h.rgba);
         }, false},
        {"dim light", [](PhotoSettings& s) { s.dimExposureMin = 0.4, s.dimNoise = 6; },
         [](const Frame& f, const Frame& h) { return MeanLevel(h.rgba) < 0.95 * MeanLevel(f.rgba); }, false},
        {"glare", [](PhotoSettings& s) { s.glareChance = 1, s.glareLevel = 200, s.glareSize = 0.05; },
         [](const Frame& f, const Frame& h) { return SaturatedPixels(f.rgba) == 0 && SaturatedPixels(h.rgba) > 50; },
         false},
    };
    const FilledForm form = Student(1, 21);
    const FormGeometry g = FormGeometryFor(Paper::A4);
    PhotoSettings clean = *PhotoSettingsForLevel("clean");
    clean.frameSize = {640, 480};
    // The baseline that each case is compared with. Its seed must be the one used in the loop, or
    // the sheet would lie elsewhere and every comparison would show a difference.
    const Frame flat = SimulateHandHeld(g, form, clean, 1, 5)[0];
    for (const auto& c : cases) {
        // A fresh copy for each row keeps the hardships from adding up.
        PhotoSettings s = clean;
        c.add(s);
        const Frame hard = SimulateHandHeld(g, form, s, 1, 5)[0];
        EXPECT_TRUE(SamePixels(hard.rgba, SimulateHandHeld(g, form, s, 1, 5)[0].rgba)) << c.name;
        EXPECT_TRUE(c.shows(flat, hard)) << c.name;
        EXPECT_EQ(hard.truth.answers, AnswerText(form)) << c.name;
        EXPECT_EQ(hard.truth.number, NumberText(form)) << c.name;
        // The cases that leave the paper flat are judged by their look and their truth alone.
        if (!c.bent) continue;
        const scan::SheetReading r = scan::ReadSheet(hard.rgba, ReadAll(scan::kLayouts[1]));
        EXPECT_TRUE(ReadsAs(r, hard.truth)) << c.name << ": " << r.error.detail << " " << r.answers.answers;
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(r.corners[i] - hard.truth.corners[i]), 1.5) << c.name << " corner " << i;
    }
}

TEST(PhotoSimulator, TableAloneShowsNoSheet) {
    PhotoSimulator simulator(FormGeometryFor(Paper::A4), Student(0, 1), *PhotoSettingsForLevel("normal"), 4);
    const SimulatedFrame frame = simulator.ShootEmpty();
    EXPECT_FALSE(frame.truth.sheetInView);
    // The exact text matters: the reader must give up while looking for the marks, not at some
    // later step.
    EXPECT_EQ(scan::ReadSheet(frame.rgba, ReadAll(scan::kLayouts[0])).error.detail, "no marks");
}

TEST(TruthJson, RoundTripsAndRejectsOtherShapes) {
    FrameTruth truth;
    truth.code = "00011";
    // Blanks and stars stand for questions and digits by position, so the space inside this text
    // and the one leading the number must come back untrimmed.
    truth.answers = "A *E";
    truth.number = " 12*4";
    // The fractions 1.5 and 6.25 are exact in binary, which lets the corner be compared with ==
    // after the trip through text.
    truth.corners = {cv::Point2d{1.5, 2}, {3, 4}, {5, 6.25}, {7, 8}};
    const auto back = TruthFromJson(TruthJson(truth));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, truth.code);
    EXPECT_EQ(back->answers, truth.answers);
    EXPECT_EQ(back->number, truth.number);
    // Nothing above sets this field, so the test also relies on a new FrameTruth starting with the
    // sheet in view.
    EXPECT_TRUE(back->sheetInView);
    EXPECT_EQ(back->corners[2], truth.corners[2]);
    // The bad inputs are no text at all, an array instead of an object, a number where the code
    // should be text, and an object with every field but one corner instead of four.
    for (const char* bad : {"", "[]", "{\"code\": 5}", "{\"sheetInView\": true, \"code\": \"0\", "
                            "\"answers\": \"\", \"number\": \"\", \"corners\": [[1, 2]]}"})
        EXPECT_FALSE(TruthFromJson(bad)) << bad;
}

TEST(HandHeldVideo, SheetComesIntoViewAndIsReadOnceHeld) {
    const auto dir = TempFolder("video");
    const std::string path = (dir / "sheet.avi").string();
    PhotoSettings s = *PhotoSettingsForLevel("clean");
    s.frameSize = {640, 480};
    const FilledForm form = Student(2, 8);
    const VideoOutcome video = WriteHandHeldVideo(path, FormGeometryFor(Paper::A4), form, s,
                                                  {.seconds = 1, .fps = 30}, 12);
    ASSERT_TRUE(video.write.ok) << video.write.error;
    EXPECT_EQ(video.frames, 30);
    // The index must lie strictly inside the video: 0 would mean that the sheet never had to come
    // in, 30 that it was never held.
    EXPECT_GT(video.heldFrom, 0);
    EXPECT_LT(video.heldFrom, 30);

    cv::VideoCapture capture(path);
    ASSERT_TRUE(capture.isOpened());
    std::vector<cv::Mat> frames;
    for (cv::Mat bgr; capture.read(bgr);) {
        // Declared inside the loop on purpose: copies of a cv::Mat share their pixels, so one
        // matrix reused for each frame would leave the vector full of views of the last one.
        cv::Mat rgba;
        // OpenCV decodes video to BGR, while the reader is given RGBA throughout these tests.
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        frames.push_back(rgba);
    }
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames[0].size(), cv::Size(640, 480));
    const scan::ReadOptions options = ReadAll(scan::kLayouts[2]);
    EXPECT_FALSE(scan::ReadSheet(frames.front(), options).read) << "the video opens on the table";
    const scan::SheetReading last = scan::ReadSheet(frames.back(), options);
    // The truth describes the sheet as it is held at the end, so it is compared with the last
    // frame only.
    EXPECT_TRUE(ReadsAs(last, video.truth)) << last.error.detail << " " << last.answers.answers;
    std::filesystem::remove_all(dir);
}


// A bow drawn as a part of the width is that part of the paper's width, either way.
TEST(PhotoSimulator, BowPartIsAPartOfThePaperWidth) {
    PhotoSettings clean = *PhotoSettingsForLevel("clean");
    clean.frameSize = {640, 480};
    PhotoSettings s = clean;
    // Equal limits leave the draw no room: the bow is 0.08 of 210 mm, or 16.8 mm, and for the
    // small case below 2.1 mm.
    s.bowPartMin = s.bowPartMax = 0.08;
    const FilledForm form = Student(0, 4);
    const FormGeometry g = FormGeometryFor(Paper::A4);
    const SimulatedFrame flat = SimulateHandHeld(g, form, clean, 1, 8)[0];
    PhotoSettings small = s;
    small.bowPartMin = small.bowPartMax = 0.01;
    const double shiftLarge = MaxCornerShift(flat.truth, SimulateHandHeld(g, form, s, 1, 8)[0].truth);
    const double shiftSmall = MaxCornerShift(flat.truth, SimulateHandHeld(g, form, small, 1, 8)[0].truth);
    // The bow is eight times as large, but projection does not keep the corner shift in strict
    // proportion, so more than four times is enough. All three shots share seed 8 and differ only
    // in the bow.
    EXPECT_GT(shiftLarge, 4 * shiftSmall);
}

}  // namespace
}  // namespace zenvor::form::testing
