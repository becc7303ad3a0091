#include "scan/reader/still.h"

#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "level_photo.h"
#include "misread_fixtures.h"

namespace zenvor::scan {
namespace {

using testing::CameraPose;
using testing::DrawSheetFrame;
using testing::DrawSheetOnTable;
using testing::Photograph;
using testing::SheetScene;
using testing::TableScene;

const std::string kKey = "ABCDEABCDE";

SheetScene Answered() {
    SheetScene s;
    s.answers = kKey;
    s.number = "12345";
    return s;
}

ReadOptions Keyed() {
    ReadOptions o;
    o.key = kKey;
    return o;
}

// The print faded toward the paper: contrast `alpha` of the original.
cv::Mat Faded(const cv::Mat& frame, double alpha) {
    cv::Mat out;
    frame.convertTo(out, -1, alpha, testing::kPaper[0] * (1 - alpha));
    return out;
}

TEST(ReadStill, AFadedPrintTheFirstTryMissesIsReadFurtherDown) {
    const cv::Mat photo = Faded(DrawSheetFrame(Answered()), 0.25);
    ASSERT_EQ(ReadSheet(photo, Keyed()).error.detail, "no marks");
    const StillReading still = ReadStill(photo, Keyed());
    ASSERT_TRUE(still.reading.read) << still.reading.error.detail;
    EXPECT_GT(still.rung, 0);
    EXPECT_EQ(still.tries, still.rung + 1);
    EXPECT_EQ(still.reading.answers.answers, kKey);
    EXPECT_EQ(still.reading.answers.dogru, 10);
    EXPECT_EQ(still.reading.numberText, "12345");
}

TEST(ReadStill, APhotoThatReadsAtOnceIsReadWithTheConfiguredSettings) {
    const cv::Mat photo = DrawSheetFrame(Answered());
    const StillReading still = ReadStill(photo, Keyed());
    const SheetReading once = ReadSheet(photo, Keyed());
    ASSERT_TRUE(still.reading.read);
    EXPECT_EQ(still.rung, 0);
    EXPECT_EQ(still.tries, 1);
    EXPECT_EQ(still.reading.answers.answers, once.answers.answers);
    EXPECT_EQ(still.reading.marks, once.marks);
}

TEST(ReadStill, APhotoNoRungReadsKeepsTheFirstReason) {
    struct Case {
        std::string name;
        ReadOptions options;
        int tries;
    };
    ReadOptions likeARung = Keyed();
    likeARung.c1 = StillLadder()[2].c1, likeARung.c2 = StillLadder()[2].c2, likeARung.b = StillLadder()[2].b;
    const int rungs = static_cast<int>(StillLadder().size());
    const Case cases[] = {
        {"configured settings", Keyed(), 1 + rungs},
        {"settings equal to a rung: that rung is skipped", likeARung, rungs},
    };
    const cv::Mat blank(480, 640, CV_8UC4, testing::kPaper);
    for (const Case& c : cases) {
        const StillReading still = ReadStill(blank, c.options);
        EXPECT_FALSE(still.reading.read) << c.name;
        EXPECT_EQ(still.rung, -1) << c.name;
        EXPECT_EQ(still.tries, c.tries) << c.name;
        EXPECT_EQ(still.reading.error.detail, "no marks") << c.name;
    }
    EXPECT_EQ(ReadStill(cv::Mat(), Keyed()).reading.error.detail, "no frame");
}

TEST(ReadStill, RescaledRungsFindTheMarksInThePhotosPixels) {
    const SheetScene scene = Answered();
    const cv::Mat photo = DrawSheetFrame(scene);
    const SheetReading once = ReadSheet(photo, Keyed());
    ASSERT_EQ(once.marks.size(), 5u);
    for (const double scale : {0.5, 0.6, 0.75}) {
        const SheetReading r = ReadStillRung(photo, {100, 200, 3, scale}, Keyed());
        ASSERT_TRUE(r.read) << scale << ": " << r.error.detail;
        ASSERT_EQ(r.marks.size(), 5u) << scale;
        for (const cv::Point2d& m : r.marks) {
            double nearest = 1e9;  // marks of equal y may come in either order
            for (const cv::Point2d& o : once.marks) nearest = std::min(nearest, cv::norm(m - o));
            EXPECT_LT(nearest, 1.0) << scale << ": " << m;
        }
        EXPECT_EQ(r.corrected.size(), cv::Size(kSheetWidth, kSheetHeight)) << scale;
        EXPECT_EQ(r.answers.answers, kKey) << scale;
    }
}

// The ladder retries frames the guard dropped; no rung may turn them into a misread.
TEST(ReadStill, NoRungMisreadsWhatTheGuardDropped) {
    TableScene table;
    table.sheet = Answered();
    SheetScene tilted = Answered();
    const struct {
        std::string name;
        cv::Mat photo;
    } cases[] = {
        {"paper outline taken for a mark", DrawSheetOnTable(table)},
        {"quarter turn", Photograph(tilted, CameraPose{10, 0, 30, 0.55}, {1280, 960})},
    };
    for (const auto& c : cases) {
        ReadOptions exact = Keyed();
        exact.guard = false;
        const StillReading unguarded = ReadStill(c.photo, exact);
        ASSERT_TRUE(unguarded.reading.read) << c.name;
        EXPECT_NE(unguarded.reading.answers.answers, kKey) << c.name << ": the rules alone misread it";

        const StillReading guarded = ReadStill(c.photo, Keyed());
        if (guarded.reading.read) {
            EXPECT_EQ(guarded.reading.answers.answers, kKey) << c.name << ", rung " << guarded.rung;
            EXPECT_EQ(guarded.reading.numberText, "12345") << c.name;
        } else {
            EXPECT_TRUE(IsGuardFailure(guarded.reading.error.kind)) << c.name << ": " << guarded.reading.error.detail;
        }
    }
}

}  // namespace
}  // namespace zenvor::scan

namespace zenvor::scan {
namespace {

// Sheets far from the camera (corner marks about 25 px at 1280 x 720) under hard
// light: the first try loses a mark to blur, the ladder's sharpened rung finds all
// five, and what it reads is the truth. (Taking the blurred mark as the dark square
// it still is reads some of them at once: mark_completion_test.cpp.)
TEST(ReadStill, SmallSheetsTheFirstTryMissesAreReadRightFurtherDown) {
    const struct {
        int layout;
        std::uint64_t seed;
    } cases[] = {{2, 1011}, {1, 1115}, {0, 1054}};
    for (const auto& c : cases) {
        const Layout& layout = kLayouts[c.layout];
        std::mt19937_64 student(c.seed);
        const form::FilledForm filled = form::RandomForm(layout, student);
        const auto shot = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), filled,
                                                 *form::PhotoSettingsForLevel("small"), 1, c.seed)[0];
        ReadOptions options;
        options.key = std::string(layout.capacity, 'A');
        options.completeMarks = false;
        const std::string row = "seed " + std::to_string(c.seed);
        EXPECT_FALSE(ReadSheet(shot.rgba, options).read) << row << ": the first try reads it already";
        const StillReading still = ReadStill(shot.rgba, options);
        ASSERT_TRUE(still.reading.read) << row << ": " << still.reading.error.detail;
        EXPECT_EQ(still.reading.code, shot.truth.code) << row;
        EXPECT_EQ(still.reading.answers.answers, shot.truth.answers) << row;
        EXPECT_EQ(still.reading.numberText, shot.truth.number) << row;
    }
}

}  // namespace
}  // namespace zenvor::scan

namespace zenvor::scan {
namespace {

// Moderately rough photos: a bow of up to 8 mm, an edge curled, a fold now and then, a
// shaking hand, dim light and, in half of them, a glare spot that saturates only its
// middle (the seeds below were picked on these).
form::PhotoSettings ModeratelyRough() {
    form::PhotoSettings s = *form::PhotoSettingsForLevel("hard");
    s.bowMm = 8;
    s.liftMm = 6;
    s.foldChance = 0.35;
    s.foldMm = 5;
    s.motionBlurPx = 4;
    s.dimExposureMin = 0.4;
    s.dimNoise = 6;
    s.glareChance = 0.5;
    s.glareLevel = 220;
    s.glareSize = 0.06;
    return s;
}

// Rough photos (bent paper, a shaking hand, dim light, glare) that the ladder alone
// misreads. With the guard each is refused for what the guard saw, or read right once
// the rung's reading the guard distrusted is read again with the light evened out.
TEST(ReadStill, RoughPhotosTheLadderAloneMisreadsAreReadRightOrRefused) {
    const struct {
        int layout;
        std::uint64_t seed;
        const char* refusal;  // nullptr: read right; "glare": read with the glare's questions flagged
    } cases[] = {
        {1, 311025, nullptr},
        {0, 310012, nullptr},
        {0, 310019, "glare"},  // kept, what the glare hides on the review list
        {2, 312054, nullptr},
    };
    for (const auto& c : cases) {
        const Layout& layout = kLayouts[c.layout];
        std::mt19937_64 student(c.seed);
        form::FilledForm filled = form::RandomForm(layout, student);
        filled.darkness = std::uniform_real_distribution<double>(0.6, 1.0)(student);
        const auto paper = c.seed % 2 ? form::Paper::A4 : form::Paper::A5;
        const auto shot = form::SimulateHandHeld(form::FormGeometryFor(paper), filled,
                                                 ModeratelyRough(), 1, c.seed)[0];
        const auto right = [&](const SheetReading& r) {
            return r.read && r.code == shot.truth.code && r.answers.answers == shot.truth.answers &&
                   r.numberText == shot.truth.number;
        };
        ReadOptions options;
        options.key = std::string(layout.capacity, 'A');
        const std::string row = "seed " + std::to_string(c.seed);
        ReadOptions exact = options;
        exact.guard = false;
        exact.registerGrid = false;
        exact.fromDarkness = false;
        const SheetReading alone = ReadStill(shot.rgba, exact).reading;
        EXPECT_TRUE(alone.read && !right(alone)) << row << ": the ladder alone does not misread it";
        const StillReading guarded = ReadStill(shot.rgba, options);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(right(guarded.reading)) << row << ": " << guarded.reading.error.detail;
            ASSERT_GE(guarded.rung, 0) << row;
            const SheetReading plain =
                guarded.rung == 0 ? ReadSheet(shot.rgba, options)
                                  : ReadStillRung(shot.rgba, StillLadder()[guarded.rung - 1], options);
            // Read from darkness, the sheet may read right at once; by its blobs alone the
            // guard distrusts it until the light is evened out.
            ReadOptions blobs = options;
            blobs.fromDarkness = false;
            const SheetReading byBlobs =
                guarded.rung == 0 ? ReadSheet(shot.rgba, blobs)
                                  : ReadStillRung(shot.rgba, StillLadder()[guarded.rung - 1], blobs);
            EXPECT_TRUE(plain.error.kind == ReadFailure::Distrusted || right(plain)) << row;
            EXPECT_EQ(byBlobs.error.kind, ReadFailure::Distrusted) << row << ": read without evening the light";
        } else if (std::string_view(c.refusal) == "glare") {
            // Kept: every question the rules read wrong under the glare is on the review list.
            ASSERT_TRUE(guarded.reading.read) << row << ": " << guarded.reading.error.detail;
            const auto& review = guarded.reading.review.review;
            for (size_t q = 0; q < shot.truth.answers.size(); ++q) {
                if (guarded.reading.answers.answers[q] != shot.truth.answers[q]) {
                    EXPECT_NE(std::find(review.begin(), review.end(), static_cast<int>(q + 1)), review.end())
                        << row << ": question " << q + 1;
                }
            }
            EXPECT_FALSE(review.empty()) << row;
        } else {
            EXPECT_FALSE(guarded.reading.read) << row;
            EXPECT_EQ(guarded.reading.error.detail, c.refusal) << row;
            EXPECT_EQ(guarded.reading.error.kind, ReadFailure::Distrusted) << row;
        }
    }
}

// A sheet bowed by some 5 % of its width, whose marks the corners' grid puts off their
// bubbles: read as warped, the rules misread it and the guard refuses it; registered
// locally it reads right.
TEST(ReadStill, ABowedSheetRegisteredLocallyReadsRight) {
    const std::uint64_t seed = 311006;
    const Layout& layout = kLayouts[1];
    std::mt19937_64 student(seed);
    form::FilledForm filled = form::RandomForm(layout, student);
    filled.darkness = std::uniform_real_distribution<double>(0.6, 1.0)(student);
    const auto shot = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A5), filled,
                                             *form::PhotoSettingsForLevel("bow"), 1, seed)[0];
    ReadOptions options;
    options.key = std::string(layout.capacity, 'A');
    ReadOptions flat = options;
    flat.registerGrid = false;
    flat.fromDarkness = false;
    const SheetReading refused = ReadStill(shot.rgba, flat).reading;
    EXPECT_FALSE(refused.read);
    EXPECT_TRUE(IsGuardFailure(refused.error.kind)) << refused.error.detail;
    flat.guard = false;
    const SheetReading misread = ReadStill(shot.rgba, flat).reading;
    EXPECT_TRUE(misread.read && misread.answers.answers != shot.truth.answers);
    const SheetReading r = ReadStill(shot.rgba, options).reading;
    ASSERT_TRUE(r.read) << r.error.detail;
    EXPECT_GT(r.gridShift, 1.5);
    EXPECT_EQ(r.code, shot.truth.code);
    EXPECT_EQ(r.answers.answers, shot.truth.answers);
    EXPECT_EQ(r.numberText, shot.truth.number);
}

// Sheets bowed across their top mark line, which lifts the code cells in its middle past
// the picture's top edge (seeds from bench_still's "bow" level): the rules read every cell
// empty, code 00000, the wrong layout, and the guard refuses what they read; the cells'
// ink that is left is read as filled cells, and the sheet reads right.
TEST(ReadStill, CodeCellsABowLiftsPastTheTopEdgeAreReadFromTheirInk) {
    const struct {
        int layout;
        std::uint64_t seed;
    } cases[] = {{1, 311023}, {1, 311025}, {2, 312025}, {2, 312026}};
    for (const auto& c : cases) {
        const Layout& layout = kLayouts[c.layout];
        const auto shot = testing::LevelPhoto("bow", c.layout, c.seed);
        const std::string row = "seed " + std::to_string(c.seed);
        ReadOptions options;
        options.key = std::string(layout.capacity, 'A');
        ReadOptions blobs = options;
        blobs.guard = false;
        blobs.fromDarkness = false;
        EXPECT_EQ(ReadStill(shot.rgba, blobs).reading.code, "00000") << row;
        const SheetReading r = ReadStill(shot.rgba, options).reading;
        ASSERT_TRUE(r.read) << row << ": " << r.error.detail;
        EXPECT_EQ(r.code, shot.truth.code) << row;
        EXPECT_EQ(r.answers.answers, shot.truth.answers) << row;
        EXPECT_EQ(r.numberText, shot.truth.number) << row;
    }
}

// Rough photos whose student number a light hand filled in (seeds from bench_still's
// "rough" level): the rules' blobs miss the faint digits, the darkness reads them as it
// reads the answers, and the columns where the two differ stay on "review_number".
TEST(ReadStill, AFaintNumberIsReadFromDarkness) {
    const struct {
        int layout;
        std::uint64_t seed;
    } cases[] = {{1, 311004}, {1, 311015}};
    for (const auto& c : cases) {
        const Layout& layout = kLayouts[c.layout];
        const auto shot = testing::LevelPhoto("rough", c.layout, c.seed);
        const std::string row = "seed " + std::to_string(c.seed);
        ReadOptions options;
        options.key = std::string(layout.capacity, 'A');
        ReadOptions blobs = options;
        blobs.fromDarkness = false;
        const SheetReading rules = ReadStill(shot.rgba, blobs).reading;
        EXPECT_TRUE(!rules.read || rules.numberText != shot.truth.number) << row << ": the blobs read it already";
        const SheetReading r = ReadStill(shot.rgba, options).reading;
        ASSERT_TRUE(r.read) << row << ": " << r.error.detail;
        EXPECT_EQ(r.numberText, shot.truth.number) << row;
        EXPECT_FALSE(r.review.numberReview.empty()) << row << ": the blobs' reading differs, a column is to be looked at";
    }
}

// A large photo decoded reduced: read there when the sheet spans enough of its pixels,
// otherwise decoded again less reduced and read from the marks found (or searched for
// anew, twice as large, when the reduced picture showed none). The decoder is a resize
// of the whole photo here, each call recorded.
TEST(ReadReducedStill, ReadsWhereTheSheetHasThePixelsItNeeds) {
    struct Case {
        const char* name;
        double coverage;     // the marked area's height as a part of the frame's
        int reduction;       // of the first picture
        std::vector<int> decoded;  // the reductions asked for after it
    };
    const Case cases[] = {
        {"filling the frame: read at a quarter", 0.85, 4, {}},
        {"half the frame: read at a half from the marks found", 0.42, 4, {2}},
        {"half the frame at an eighth: marks lost, searched for at a quarter", 0.42, 8, {4}},
    };
    for (const Case& c : cases) {
        form::PhotoSettings settings = *form::PhotoSettingsForLevel("clean");
        settings.frameSize = {2880, 2160};
        settings.coverageMin = settings.coverageMax = c.coverage;
        settings.blurMin = settings.blurMax = 1;
        std::mt19937_64 students(21);
        const form::FilledForm filled = form::RandomForm(kLayouts[0], students);
        const form::SimulatedFrame shot =
            form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), filled, settings, 1, 21)[0];
        const auto reduced = [&](int r) {
            cv::Mat out;
            cv::resize(shot.rgba, out, cv::Size(), 1.0 / r, 1.0 / r, cv::INTER_AREA);
            return out;
        };
        std::vector<int> asked;
        const ReducedPhoto photo{reduced(c.reduction), c.reduction, [&](int r) {
            asked.push_back(r);
            return reduced(r);
        }};
        ReadOptions options;
        options.key = std::string(20, 'A');
        const StillReading still = ReadReducedStill(photo, options);
        ASSERT_TRUE(still.reading.read) << c.name << ": " << still.reading.error.detail;
        EXPECT_EQ(still.reading.answers.answers, shot.truth.answers) << c.name;
        EXPECT_EQ(still.reading.numberText, shot.truth.number) << c.name;
        EXPECT_EQ(asked, c.decoded) << c.name;
        EXPECT_EQ(still.reduction, c.decoded.empty() ? c.reduction : c.decoded.back()) << c.name;
        // The corners are in pixels of the picture that read the sheet.
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(still.reading.corners[i] * still.reduction - shot.truth.corners[i]),
                      2.0 * still.reduction) << c.name << ", corner " << i;
    }
    EXPECT_EQ(ReductionForSheet(600, 4), 4);
    EXPECT_EQ(ReductionForSheet(300, 4), 2);
    EXPECT_EQ(ReductionForSheet(100, 8), 1);
}

}  // namespace
}  // namespace zenvor::scan
