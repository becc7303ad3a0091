// Fills, confidence and the review list: on drawn sheet pictures whose bubble
// greys are known, and on a simulated photo with a faint and an erased mark.
#include "scan/reader/confidence.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::scan {
namespace {

constexpr int kPaper = 220;
const Layout& k20 = kLayouts[0];

// A 640 x 497 sheet of paper grey with question 1's five bubbles filled to `greys`
// (255: nothing drawn), question 2 marked B in the student's usual pencil `pencil`
// (255: none), and pink drop-out print over every bubble.
cv::Mat SheetWithRow(const std::array<int, 5>& greys, int pencil = 255) {
    cv::Mat sheet(kSheetHeight, kSheetWidth, CV_8UC4, cv::Scalar(kPaper, kPaper, kPaper, 255));
    for (int q = 0; q < 2; ++q)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint c = BubbleCentre(k20, q, j);
            cv::circle(sheet, {c.x, c.y}, 9, cv::Scalar(255, 189, 199, 255), 1);
            const int grey = q == 0 ? greys[j] : (j == 1 ? pencil : 255);
            if (grey < 255) cv::circle(sheet, {c.x, c.y}, 9, cv::Scalar(grey, grey, grey, 255), cv::FILLED);
        }
    return sheet;
}

TEST(Confidence, FillIsDarknessAgainstTheRowsPaperAndIgnoresTheDropOutPrint) {
    const cv::Mat sheet = SheetWithRow({255, 60, 255, 255, 255});
    const SheetReview review = ReviewAnswers(k20, sheet, "B", {});
    ASSERT_EQ(review.questions.size(), 1u);
    const auto& fill = review.questions[0].fill;
    EXPECT_DOUBLE_EQ(fill[0], 0.0);  // the pink outline is paper in the red channel
    EXPECT_NEAR(fill[1], (kPaper - 60.0) / kPaper, 1e-9);
}

TEST(Confidence, QuestionsNearTheLineOrAgainstTheRulesGoOnTheList) {
    constexpr int kDark = 60, kFaint = 150, kResidue = 190, kNone = 255;
    struct Row {
        const char* name;
        std::array<int, 5> greys;
        char read;  // what the reading rules said
        bool review;
        char fromFills;
    };
    const Row rows[] = {
        {"blank", {kNone, kNone, kNone, kNone, kNone}, ' ', false, ' '},
        {"one dark mark", {kNone, kDark, kNone, kNone, kNone}, 'B', false, 'B'},
        {"two dark marks", {kDark, kNone, kDark, kNone, kNone}, '*', false, '*'},
        {"faint mark read as none", {kNone, kFaint, kNone, kNone, kNone}, ' ', true, ' '},
        {"faint mark read", {kNone, kFaint, kNone, kNone, kNone}, 'B', true, ' '},
        {"erased beside a new mark, read double", {kResidue, kDark, kNone, kNone, kNone}, '*', true, 'B'},
        {"erased beside a new mark, read single", {kResidue, kDark, kNone, kNone, kNone}, 'B', true, 'B'},
        {"dark mark the rules missed", {kNone, kNone, kNone, kDark, kNone}, ' ', true, 'D'},
        {"rules read another letter", {kNone, kNone, kNone, kDark, kNone}, 'A', true, 'D'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Question 2 holds a dark B: the student's pencil is dark.
        const SheetReview review =
            ReviewAnswers(k20, SheetWithRow(row.greys, kDark), std::string(1, row.read) + "B", {});
        const QuestionConfidence& q = review.questions.at(0);
        EXPECT_EQ(q.review, row.review);
        EXPECT_EQ(q.fromFills, row.fromFills);
        EXPECT_EQ(review.review, row.review ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_FALSE(review.questions.at(1).review);
        if (!row.review) {
            EXPECT_DOUBLE_EQ(q.confidence, 1);
        }
        if (q.fromFills != row.read) {
            EXPECT_DOUBLE_EQ(q.confidence, 0);
        }
    }
}

TEST(Confidence, ALightHandIsMeasuredAgainstItsOwnPencil) {
    // Every mark of this student is as light as a faint mark among dark ones: nothing
    // stands out, so nothing is listed. A fainter one still is.
    constexpr int kLight = 150, kLighter = 185;
    EXPECT_TRUE(ReviewAnswers(k20, SheetWithRow({255, kLight, 255, 255, 255}, kLight), "BB", {})
                    .review.empty());
    EXPECT_EQ(ReviewAnswers(k20, SheetWithRow({255, kLighter, 255, 255, 255}, kLight), "BB", {}).review,
              std::vector<int>{1});
}

TEST(Confidence, OffMeansNoFiguresAndTheGradeNeverChanges) {
    ReviewOptions off;
    off.enabled = false;
    EXPECT_TRUE(ReviewAnswers(k20, SheetWithRow({255, 150, 255, 255, 255}), "B", off)
                    .questions.empty());
}

TEST(Confidence, AFaintAndAnErasedMarkOnAPhotoAreListedAndNothingElse) {
    const std::string answers = "ABCDEABCDEABCDEABCDE";
    form::FilledForm f = *form::FormFromText(k20, answers, "12345");
    f.optionDarkness.assign(20, {});
    f.optionDarkness[2][2] = 0.35;          // question 3: a faint C
    f.answers[4] |= 1 << 1;                 // question 5: B erased, E kept
    f.optionDarkness[4][1] = 0.2;
    const auto shot = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f,
                                             *form::PhotoSettingsForLevel("clean"), 1, 11);
    ReadOptions options;
    options.key = answers;
    const SheetReading r = ReadSheet(shot[0].rgba, options);
    ASSERT_TRUE(r.read) << r.error.detail;
    EXPECT_EQ(r.review.review, (std::vector<int>{3, 5})) << r.answers.answers;
    EXPECT_EQ(r.review.questions.size(), 20u);
    // The review changes no grade: the rules' reading stands.
    options.review.enabled = false;
    const SheetReading plain = ReadSheet(shot[0].rgba, options);
    EXPECT_EQ(plain.answers.answers, r.answers.answers);
    EXPECT_TRUE(plain.review.questions.empty());
}

TEST(Confidence, ReviewMarksCircleEveryBubbleOfAListedQuestionInTheirColour) {
    cv::Mat sheet = SheetWithRow({kPaper, kPaper, kPaper, kPaper, kPaper});
    SheetReview review;
    review.review = {1};
    DrawReviewMarks(sheet, k20, review);
    for (int j = 0; j < 5; ++j) {
        const PixelPoint c = BubbleCentre(k20, 0, j);
        const int r = static_cast<int>(0.45 * k20.optionPitch);
        EXPECT_EQ(sheet.at<cv::Vec4b>(c.y - r, c.x), cv::Vec4b(255, 140, 0, 255)) << j;
    }
    // Question 2 is not listed: untouched.
    const PixelPoint c = BubbleCentre(k20, 1, 0);
    EXPECT_EQ(sheet.at<cv::Vec4b>(c.y - static_cast<int>(0.45 * k20.optionPitch), c.x),
              cv::Vec4b(kPaper, kPaper, kPaper, 255));
}

}  // namespace
}  // namespace zenvor::scan
