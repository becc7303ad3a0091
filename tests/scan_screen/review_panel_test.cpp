// The result panel says where to look (the questions, the student number's columns,
// the form code's cells in doubt), and the result picture marks them.
#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/reader/layout.h"
#include "scan/screen/review_text.h"
#include "scan_screen/scan_fixture.h"

namespace zenvor::scan::testing {
namespace {

// Level and seed are fixed, so two photos differ only by what the arguments change. A faintC of 0
// leaves every darkness entry at its default; above 0 it sets option C of question 3.
cv::Mat PhotoFrame(double faintC, const std::string& number = "12345") {
    form::FilledForm f = *form::FormFromText(kLayouts[0], kKey20, number);
    f.optionDarkness.assign(20, {});
    if (faintC > 0) f.optionDarkness[2][2] = faintC;  // question 3
    return form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f,
                                  *form::PhotoSettingsForLevel("clean"), 1, 11)[0].rgba;
}

// Counts exact matches only, alpha included: a pixel where the orange is blended with the photo is
// left out, so tests ask for a minimum, not an exact number.
int OrangePixels(const cv::Mat& rgba) {
    int n = 0;
    for (int y = 0; y < rgba.rows; ++y)
        for (int x = 0; x < rgba.cols; ++x) n += rgba.at<cv::Vec4b>(y, x) == cv::Vec4b(255, 140, 0, 255);
    return n;
}

TEST(ScanReviewPanel, AFaintMarkIsCountedNamedAndCircled) {
    ScanScreen screen{Frames{PhotoFrame(0.35)}};
    ScanManager& s = screen.open();
    // open() takes the first frame; the further ones show the same photo again, so that frames can
    // agree and the sheet is graded.
    screen.frames(3);
    ASSERT_TRUE(s.scanningIsFinished);
    EXPECT_EQ(s.incelemeText->text, "İncelenecek soru: 1 (3)");
    EXPECT_GT(OrangePixels(s.resultImage->picture), 50);
}

TEST(ScanReviewPanel, ASoundSheetSaysNothing) {
    ScanScreen screen{Frames{PhotoFrame(0)}};
    ScanManager& s = screen.open();
    screen.frames(3);
    ASSERT_TRUE(s.scanningIsFinished);
    EXPECT_EQ(s.incelemeText->text, "");
    // Also shows that this photo has no such orange of its own to be mistaken for a mark.
    EXPECT_EQ(OrangePixels(s.resultImage->picture), 0);
}

// A lamp's reflection over the student number's column `column` (1-based), centred on
// its digit `digit`: the photo brightened there as a glossy sheet's is, ink and paper alike.
cv::Mat WithGlareOverNumberColumn(cv::Mat photo, int column, int digit) {
    // The untouched photo is read for the sheet's corners; without them the glare cannot be
    // placed, and the photo goes back unchanged.
    const SheetReading flat = ReadSheet(photo, ScreenReadOptions({}));
    if (!flat.read) return photo;
    // Corners are paired by index, so this order, clockwise from the top left, has to match that
    // of flat.corners.
    const cv::Point2f sheet[4] = {{0, 0}, {kSheetWidth, 0}, {kSheetWidth, float(kWarpHeight)}, {0, float(kWarpHeight)}};
    cv::Point2f to[4];
    for (int i = 0; i < 4; ++i) to[i] = cv::Point2f(flat.corners[i]);
    const cv::Matx33d toPhoto(cv::getPerspectiveTransform(sheet, to));
    const auto inPhoto = [&](PixelPoint q) {
        // A perspective map needs the division by the third coordinate: (600, 400, 2) is the point
        // (300, 200).
        const cv::Vec3d v = toPhoto * cv::Vec3d(q.x, q.y, 1);
        return cv::Point2d(v[0] / v[2], v[1] / v[2]);
    };
    const Layout& layout = kLayouts[0];
    const cv::Point2d centre = inPhoto(DigitCentre(layout, column - 1, digit));
    // DigitCentre counts columns from 0: for column 4 the centre is index 3, and the plain column,
    // index 4, is its right-hand neighbour. Sigma is 0.35 of the distance between them, so the
    // glare grows with the sheet in the photo.
    const double sigma = 0.35 * cv::norm(inPhoto(DigitCentre(layout, column, digit)) - centre);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            const double r2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            // At the centre 400 is added, enough to turn even black into 255; one column away the
            // exponent is about -4.08 and only some 7 is left, so the neighbouring column hardly
            // changes.
            const double add = 400 * std::exp(-r2 / (2 * sigma * sigma));
            cv::Vec4b& px = photo.at<cv::Vec4b>(y, x);
            for (int c = 0; c < 3; ++c) px[c] = cv::saturate_cast<uchar>(px[c] + add);
        }
    return photo;
}

// The number read under the glare may be another: the panel names the column even
// when every question is sound, and the result picture frames it.
TEST(ScanReviewPanel, AWashedOutNumberDigitNamesItsColumnAndFramesIt) {
    // The fourth digit of 13579 is 7, so the glare lies on the filled cell itself.
    ScanScreen screen{Frames{WithGlareOverNumberColumn(PhotoFrame(0, "13579"), 4, 7)}};
    ScanManager& s = screen.open();
    screen.frames(3);
    ASSERT_TRUE(s.scanningIsFinished);
    EXPECT_EQ(s.incelemeText->text, "Öğrenci no'da incelenecek hane: 4");
    EXPECT_EQ(s.ogrencino->text.rfind("Öğrenci no:", 0), 0u);
    EXPECT_GT(OrangePixels(s.resultImage->picture), 50);
}

TEST(ScanReviewText, NamesEachListOnALineOfItsOwn) {
    struct Row {
        const char* name;
        std::vector<int> questions, columns, cells;
        std::string text;
    };
    // The question line puts a count before its list, while the other two switch between singular
    // and plural. An empty list leaves no line, and no newline follows the last one.
    const Row rows[] = {
        {"sound", {}, {}, {}, ""},
        {"one question", {3}, {}, {}, "İncelenecek soru: 1 (3)"},
        {"two questions", {3, 17}, {}, {}, "İncelenecek soru: 2 (3, 17)"},
        {"one number column", {}, {4}, {}, "Öğrenci no'da incelenecek hane: 4"},
        {"number columns", {}, {2, 3, 5}, {}, "Öğrenci no'da incelenecek haneler: 2, 3, 5"},
        {"one code cell", {}, {}, {2}, "Form kodunda incelenecek hücre: 2"},
        {"code cells", {}, {}, {1, 5}, "Form kodunda incelenecek hücreler: 1, 5"},
        {"all three", {7}, {1}, {3},
         "İncelenecek soru: 1 (7)\nÖğrenci no'da incelenecek hane: 1\nForm kodunda incelenecek hücre: 3"},
    };
    for (const Row& row : rows) {
        SheetReview review;
        review.review = row.questions;
        review.numberReview = row.columns;
        review.codeReview = row.cells;
        EXPECT_EQ(ReviewText(review), row.text) << row.name;
    }
}

}  // namespace
}  // namespace zenvor::scan::testing
