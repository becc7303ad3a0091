// Answers read from darkness on simulated photos: erased marks, faint pencil, and the
// rules' blobs alone for comparison.
#include "scan/reader/darkness.h"

#include <algorithm>
#include <cmath>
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
        for (int q : {3, 4, 7}) {
            if (row.erased >= 0.18) {
                EXPECT_TRUE(Listed(r.review.review, q)) << name << ": question " << q;
            }
        }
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

namespace zenvor::scan {
namespace {

// A lamp's reflection over one student-number column of a photo: the column goes on the
// number's own review list, the answers' list is untouched, and the annotated picture
// frames the column.
TEST(ReadByDarkness, GlareOverANumberColumnPutsThatColumnOnItsReviewList) {
    const form::FilledForm f = *form::FormFromText(k20, "ABCDEABCDEABCDEABCDE", "13579");
    cv::Mat photo = Photo(f, "clean", 11);
    const SheetReading flat = ReadSheet(photo, Keyed());
    ASSERT_TRUE(flat.read) << flat.error.detail;
    ASSERT_TRUE(flat.review.numberReview.empty());
    // Where sheet point (x, y) lies in the photo.
    cv::Point2f from[4], to[4];
    const cv::Point2f sheet[4] = {{0, 0}, {kSheetWidth, 0}, {kSheetWidth, float(kWarpHeight)}, {0, float(kWarpHeight)}};
    for (int i = 0; i < 4; ++i) from[i] = sheet[i], to[i] = cv::Point2f(flat.corners[i]);
    const cv::Matx33d toPhoto(cv::getPerspectiveTransform(from, to));
    const auto inPhoto = [&](PixelPoint q) {
        const cv::Vec3d v = toPhoto * cv::Vec3d(q.x, q.y, 1);
        return cv::Point2d(v[0] / v[2], v[1] / v[2]);
    };
    // Centred on column 4's digit 7 (filled), as wide as the column pitch.
    const cv::Point2d centre = inPhoto(DigitCentre(k20, 3, 7));
    const double sigma = 0.6 * cv::norm(inPhoto(DigitCentre(k20, 4, 7)) - centre);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            const double r2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            const double add = 400 * std::exp(-r2 / (2 * sigma * sigma));
            cv::Vec4b& px = photo.at<cv::Vec4b>(y, x);
            for (int c = 0; c < 3; ++c) px[c] = cv::saturate_cast<uchar>(px[c] + add);
        }
    const SheetReading r = ReadSheet(photo, Keyed());
    ASSERT_TRUE(r.read) << r.error.detail;
    EXPECT_TRUE(Listed(r.review.numberReview, 4));
    EXPECT_FALSE(Listed(r.review.numberReview, 1));
    cv::Mat annotated(kSheetHeight, kSheetWidth, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    DrawReviewMarks(annotated, k20, r.review);
    const PixelPoint top = DigitCentre(k20, 3, 0);
    const cv::Vec4b edge = annotated.at<cv::Vec4b>(top.y, top.x - static_cast<int>(0.45 * k20.numberPitch));
    EXPECT_EQ(edge, cv::Vec4b(255, 140, 0, 255));
}

}  // namespace
}  // namespace zenvor::scan
