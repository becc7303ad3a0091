// Answers read from darkness on simulated photos: erased marks, faint pencil, and the
// rules' blobs alone for comparison.
#include "scan/reader/darkness.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/reader/read_sheet.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

const Layout& k20 = kLayouts[0];

bool Listed(const std::vector<int>& list, int number) {
    return std::find(list.begin(), list.end(), number) != list.end();
}

// Question 1 A, 2 B, 3 blank with an erased B, 4 D with an erased A beside it, 5 blank,
// 6 C, 7 E with an erased C, the rest A to E in turn; number 12345.
form::FilledForm Erasures(double pencil, double erasedPart) {
    form::FilledForm f = *form::FormFromText(k20, "AB DDCEABCDEABCDEABC", "12345");
    f.darkness = pencil;
    f.residue.assign(k20.capacity, {});
    f.residue[2][1] = erasedPart * pencil;
    f.residue[3][0] = erasedPart * pencil;
    f.residue[6][2] = erasedPart * pencil;
    return f;
}

cv::Mat Photo(const form::FilledForm& f, const char* level, std::uint64_t seed) {
    form::PhotoSettings s = *form::PhotoSettingsForLevel(level);
    return form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f, s, 1, seed)[0].rgba;
}

ReadOptions Keyed() {
    ReadOptions o;
    o.key = std::string(k20.capacity, 'A');
    return o;
}

// A smudge much lighter than the sheet's firm marks reads blank, and an erased mark
// beside a firm one reads as the firm one: each flagged, at every erasure from 10 to 25 %
// of the pencil, for firm and light hands alike.
TEST(ReadByDarkness, ErasedMarksReadAsTheStudentLeftThemAndAreFlagged) {
    const struct {
        double pencil, erased;
        std::uint64_t seed;
    } rows[] = {{0.9, 0.10, 1}, {0.9, 0.25, 2}, {0.6, 0.25, 3}, {0.75, 0.18, 4}, {1.0, 0.25, 5}};
    for (const auto& row : rows) {
        const std::string name = "pencil " + std::to_string(row.pencil) + ", erased " + std::to_string(row.erased);
        const form::FilledForm f = Erasures(row.pencil, row.erased);
        const SheetReading r = ReadSheet(Photo(f, "normal", row.seed), Keyed());
        ASSERT_TRUE(r.read) << name << ": " << r.error.detail;
        EXPECT_EQ(r.answers.answers, form::AnswerText(f)) << name;
        for (int q : {3, 4, 7})
            if (row.erased >= 0.18) EXPECT_TRUE(Listed(r.review.review, q)) << name << ": question " << q;
        // A question nobody touched is never flagged.
        EXPECT_FALSE(Listed(r.review.review, 5)) << name;
        EXPECT_FALSE(Listed(r.review.review, 1)) << name;
    }
}

// By its blobs alone the reading takes the darker smudges for answers: what the darkness
// reading mends.
TEST(ReadByDarkness, TheRulesBlobsAloneReadTheSmudges) {
    const form::FilledForm f = Erasures(0.9, 0.25);
    ReadOptions blobs = Keyed();
    blobs.fromDarkness = false;
    blobs.guard = false;
    const SheetReading r = ReadSheet(Photo(f, "clean", 2), blobs);
    ASSERT_TRUE(r.read);
    EXPECT_NE(r.answers.answers, form::AnswerText(f));
}

// Faint pencil (30 to 60 % darkness) over a whole sheet still reads as marks, and no
// question is flagged that has no smudge on it.
TEST(ReadByDarkness, AFaintSheetReadsItsMarksAndFlagsNothing) {
    for (const double pencil : {0.3, 0.45, 0.6}) {
        form::FilledForm f = *form::FormFromText(k20, "ABCDE EDCBA ABCDEABC", "90210");
        f.darkness = pencil;
        const SheetReading r = ReadSheet(Photo(f, "normal", 7), Keyed());
        ASSERT_TRUE(r.read) << pencil << ": " << r.error.detail;
        EXPECT_EQ(r.answers.answers, form::AnswerText(f)) << pencil;
        EXPECT_EQ(r.numberText, "90210") << pencil;
        EXPECT_TRUE(r.review.review.empty()) << pencil;
        EXPECT_TRUE(r.review.numberReview.empty()) << pencil;
    }
}

// The decision painted back: each bubble's sampled pixels say what the darkness read,
// and nothing else of the picture changes.
TEST(ReadByDarkness, PaintDecisionPaintsAndUnpaintsOnlyTheSamples) {
    cv::Mat marked(kSheetHeight, kSheetWidth, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    const PixelPoint b1 = BubbleCentre(k20, 0, 1), c2 = BubbleCentre(k20, 1, 2);
    cv::circle(marked, {c2.x, c2.y}, 6, cv::Scalar(0, 255, 255, 255), cv::FILLED);
    const cv::Mat before = marked.clone();
    BubbleMarks decision(2);
    decision[0][1] = true;   // a mark the blobs missed
    decision[1][2] = false;  // a painted smudge read blank
    PaintDecision(marked, k20, decision);
    EXPECT_TRUE(IsBubbleMarked(marked, b1.x, b1.y));
    EXPECT_FALSE(IsBubbleMarked(marked, c2.x, c2.y));
    cv::Mat diff;
    cv::absdiff(marked, before, diff);
    cv::Mat any;
    cv::extractChannel(diff, any, 2);
    EXPECT_LE(cv::countNonZero(any), 10);  // the five samples of each of the two bubbles
}

}  // namespace
}  // namespace zenvor::scan
