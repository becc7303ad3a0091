#include "scan/reader/coarse_marks.h"

#include <random>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fixtures.h"
#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::scan {
namespace {

cv::Mat PhotoOf(const char* level, int layout, std::uint64_t seed) {
    std::mt19937_64 student(seed);
    const form::FilledForm filled = form::RandomForm(kLayouts[layout], student);
    const auto paper = seed % 2 ? form::Paper::A4 : form::Paper::A5;
    return form::SimulateHandHeld(form::FormGeometryFor(paper), filled, *form::PhotoSettingsForLevel(level), 1,
                                  seed)[0]
        .rgba;
}

// Within rounding (moments summed from the window's corner, not the frame's): the warp
// takes the corners in single precision, where that is gone.
void ExpectSameCentres(const std::vector<cv::Point2d>& a, const std::vector<cv::Point2d>& b, const std::string& row) {
    ASSERT_EQ(a.size(), b.size()) << row;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_LT(cv::norm(a[i] - b[i]), 1e-9) << row << ", mark " << i;
}

// The copy only says where to look: wherever it finds the five marks, their centres
// are the whole frame's own, so that the reading is the one the whole frame's search
// would give; where it does not, the whole frame is searched.
TEST(FindMarksCoarseFirst, GivesTheWholeFramesCentres) {
    int fromCopy = 0, rows = 0;
    for (const char* level : {"clean", "normal", "hard", "small", "bow", "shake", "rough"})
        for (std::uint64_t seed = 0; seed < 6; ++seed) {
            ++rows;
            const cv::Mat frame = PhotoOf(level, static_cast<int>(seed % 3), 4100 + seed);
            const std::string row = std::string(level) + " seed " + std::to_string(4100 + seed);
            const FoundMarks found = FindMarksCoarseFirst(frame, 100, 200, 3);
            fromCopy += found.fromCopy;
            ExpectSameCentres(found.centres, FindNestedSquares(frame, 100, 200, 3), row);
        }
    // Most hand-held photos are read from the copy.
    EXPECT_GT(fromCopy, rows / 2);
}

// Kept buffers give what fresh ones give, frame after frame of different sizes.
TEST(FindMarksCoarseFirst, KeptBuffersGiveWhatFreshOnesGive) {
    CoarseSearchBuffers kept;
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        cv::Mat frame = PhotoOf("normal", static_cast<int>(seed % 3), 4200 + seed);
        if (seed == 2) cv::resize(frame, frame, cv::Size(), 1.5, 1.5, cv::INTER_LINEAR);
        const FoundMarks a = FindMarksCoarseFirst(frame, 100, 200, 3, &kept), b = FindMarksCoarseFirst(frame, 100, 200, 3);
        EXPECT_EQ(a.centres, b.centres) << "seed " << 4200 + seed;
        EXPECT_EQ(a.fromCopy, b.fromCopy) << "seed " << 4200 + seed;
    }
}

// Frames whose copy holds no five marks the frame confirms are searched whole.
TEST(FindMarksCoarseFirst, TheWholeFrameWhenTheCopyHoldsNoFive) {
    testing::SheetScene scene;
    scene.answers = "ABCDEABCDEABCDEABCDE";
    scene.number = "12345";
    cv::Mat covered = testing::DrawSheetFrame(scene);
    const cv::Point2d corner = testing::SceneToFrame(scene, {kSheetWidth, kWarpHeight});
    cv::rectangle(covered, cv::Rect(cv::Point(corner) - cv::Point(40, 40), cv::Size(80, 80)), testing::kPaper,
                  cv::FILLED);
    const struct {
        const char* name;
        cv::Mat frame;
        size_t marks;
    } rows[] = {
        {"empty", cv::Mat(), 0},
        {"plain paper", cv::Mat(720, 1280, CV_8UC4, testing::kPaper), 0},
        {"too small to halve", cv::Mat(200, 320, CV_8UC4, testing::kPaper), 0},
        {"a corner mark covered", covered, 4},
    };
    for (const auto& r : rows) {
        const FoundMarks found = FindMarksCoarseFirst(r.frame, 100, 200, 3);
        EXPECT_FALSE(found.fromCopy) << r.name;
        EXPECT_EQ(found.centres.size(), r.marks) << r.name;
        if (!r.frame.empty()) {
            EXPECT_EQ(found.centres, FindNestedSquares(r.frame, 100, 200, 3)) << r.name;
        }
    }
}

// ReadSheet reads coarse first, and reads what it read before.
TEST(FindMarksCoarseFirst, ReadSheetReadsAlikeEitherWay) {
    for (std::uint64_t seed = 0; seed < 6; ++seed) {
        const int layout = static_cast<int>(seed % 3);
        const cv::Mat frame = PhotoOf("normal", layout, 4300 + seed);
        ReadOptions options;
        options.key = std::string(kLayouts[layout].capacity, 'A');
        ReadOptions whole = options;
        whole.coarseFirst = false;
        const SheetReading a = ReadSheet(frame, options), b = ReadSheet(frame, whole);
        const std::string row = "seed " + std::to_string(4300 + seed);
        EXPECT_EQ(a.read, b.read) << row;
        ExpectSameCentres(a.marks, b.marks, row);
        EXPECT_EQ(a.code, b.code) << row;
        EXPECT_EQ(a.answers.answers, b.answers.answers) << row;
        EXPECT_EQ(a.numberText, b.numberText) << row;
        EXPECT_EQ(a.review.review, b.review.review) << row;
    }
}

}  // namespace
}  // namespace zenvor::scan
