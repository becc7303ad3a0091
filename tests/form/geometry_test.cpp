// The printed form against the reader's rules: marks that nest exactly five deep,
// an orientation mark that ranks first, code cells on the top mark line that
// survive binarisation, and bubbles that neither touch nor nest.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/render.h"
#include "helpers.h"
#include "scan/reader/marks.h"
#include "scan/reader/readers.h"

namespace zenvor::form::testing {
namespace {

constexpr double kMmPerInch = 25.4;

// A sheet point's position in a page rendered at `dpi` (pixel centres on integers).
cv::Point2d OnPage(const FormGeometry& g, cv::Point2d sheet, double dpi) {
    return g.ToPaper(sheet) * (dpi / kMmPerInch) - cv::Point2d(0.5, 0.5);
}

std::vector<cv::Point2d> MarksOnPage(const cv::Mat& page) {
    return scan::FindNestedSquares(page, 100, 200, 3);
}

// Every expected mark has exactly one found centre within `tolerance` pixels.
void ExpectMarksAt(const std::vector<cv::Point2d>& found, const FormGeometry& g, double dpi,
                   double tolerance) {
    ASSERT_EQ(found.size(), 5u);
    for (const cv::Point2d& m : MarkCentres(g)) {
        const cv::Point2d want = OnPage(g, m, dpi);
        const auto near = std::count_if(found.begin(), found.end(), [&](const cv::Point2d& p) {
            return cv::norm(p - want) < tolerance;
        });
        EXPECT_EQ(near, 1) << "mark at sheet (" << m.x << ", " << m.y << ")";
    }
}

FilledForm EveryBubbleFilled(const scan::Layout& layout, double fillScale, double darkness) {
    FilledForm form = BlankForm(layout);
    std::fill(form.answers.begin(), form.answers.end(), 0x1F);
    form.digits.fill(0x3FF);
    form.fillScale = fillScale;
    form.darkness = darkness;
    return form;
}

TEST(FormGeometry, CornerMarksKeepWhitePaperAroundThem) {
    for (const Paper paper : {Paper::A4, Paper::A5})
        EXPECT_GE(PaperMarginInMarks(FormGeometryFor(paper)), 1.5) << PaperName(paper);
}

TEST(FormGeometry, OrientationMarkRanksFirstAndUpperCornersNextWithMargin) {
    const FormGeometry g = FormGeometryFor(Paper::A4);
    const RankMargins margins = OrientationRankMargins(MarkCentres(g));
    EXPECT_GT(margins.orientation, 100);
    EXPECT_GT(margins.upperLower, 60);
}

// The sheet seen at an angle: the reader must still pick the right four corners.
TEST(FormGeometry, CornersAreChosenUnderPerspective) {
    struct View {
        const char* name;
        std::array<cv::Point2f, 4> corners;  // where the sheet's corners land
    };
    const float w = scan::kSheetWidth, h = static_cast<float>(scan::kWarpHeight);
    const View views[] = {
        {"flat", {{{0, 0}, {w, 0}, {w, h}, {0, h}}}},
        {"top 15% wider", {{{-0.075f * w, 0}, {1.075f * w, 0}, {w, h}, {0, h}}}},
        {"bottom 15% wider", {{{0, 0}, {w, 0}, {1.075f * w, h}, {-0.075f * w, h}}}},
        {"left 15% taller", {{{0, -0.075f * h}, {w, 0}, {w, h}, {0, 1.075f * h}}}},
        {"right 15% taller", {{{0, 0}, {w, -0.075f * h}, {w, 1.075f * h}, {0, h}}}},
        {"rolled 10 degrees", {{{0, 0}, {0.985f * w, 0.174f * w}, {0.985f * w - 0.174f * h, 0.174f * w + 0.985f * h}, {-0.174f * h, 0.985f * h}}}},
    };
    const cv::Point2f sheet[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const FormGeometry g = FormGeometryFor(Paper::A4);
    for (const View& v : views) {
        const cv::Matx33d warp(cv::getPerspectiveTransform(sheet, v.corners.data()));
        std::vector<cv::Point2d> seen;
        for (const cv::Point2d& m : MarkCentres(g)) {
            const cv::Vec3d p = warp * cv::Vec3d(m.x, m.y, 1);
            seen.emplace_back(p[0] / p[2], p[1] / p[2]);
        }
        std::vector<cv::Point2d> byY = seen;
        std::stable_sort(byY.begin(), byY.end(), [](auto a, auto b) { return a.y < b.y; });
        const auto corners =
            scan::ArrangeNestedSquarePointsInClockWiseOrder(byY, scan::ScanDirection::Portrait);
        ASSERT_TRUE(corners) << v.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm((*corners)[i] - seen[i]), 1e-6) << v.name << ", corner " << i;
    }
}

TEST(FormGeometry, BubblesNeitherTouchNorShrinkAway) {
    const FormGeometry g = FormGeometryFor(Paper::A4);
    for (const scan::Layout& layout : scan::kLayouts) {
        const double d = BubbleDiameter(g, layout);
        std::vector<cv::Point2d> centres;
        for (int q = 0; q < layout.capacity; ++q)
            for (int j = 0; j < 5; ++j) {
                const auto c = scan::BubbleCentre(layout, q, j);
                centres.emplace_back(c.x, c.y);
            }
        for (int column = 0; column < 5; ++column)
            for (int digit = 0; digit < 10; ++digit) {
                const auto c = scan::DigitCentre(layout, column, digit);
                centres.emplace_back(c.x, c.y);
            }
        double nearest = 1e9;
        for (size_t i = 0; i < centres.size(); ++i)
            for (size_t k = i + 1; k < centres.size(); ++k)
                nearest = std::min(nearest, cv::norm(centres[i] - centres[k]));
        EXPECT_GE(nearest - d, 4) << layout.capacity << " questions: neighbours too close";
        // The binarisation shrinks a blob by 2 px a side and keeps it from 11 px.
        EXPECT_GE(d - 4, 12) << layout.capacity << " questions: a fill would vanish";
    }
}

TEST(FormGeometry, CodeCellsStraddleTheTopMarkLineAroundTheirSamples) {
    const CodeCellShape cell = FormGeometryFor(Paper::A4).codeCell;
    EXPECT_LT(cell.top, 0);
    // After the 2 px shrink the cell still covers the samples at rows 1..5 ...
    EXPECT_GE(cell.bottom - 2, 5 + 3);
    // ... and what lies inside the sheet picture stays more than 10 px high.
    EXPECT_GT(cell.bottom - 2, 10 + 2);
}

class RenderedMarks : public ::testing::TestWithParam<double> {};

// A page is a picture like any other: exactly the five marks nest five deep,
// whatever the resolution, also with every bubble filled.
TEST_P(RenderedMarks, FiveMarksExactlyWhereTheyArePrinted) {
    const double dpi = GetParam();
    for (const Paper paper : {Paper::A4, Paper::A5}) {
        SCOPED_TRACE(PaperName(paper));
        const FormGeometry g = FormGeometryFor(paper);
        const double tolerance = 1.5;
        for (const scan::Layout& layout : scan::kLayouts) {
            SCOPED_TRACE(layout.capacity);
            ExpectMarksAt(MarksOnPage(RenderPage(g, BlankForm(layout), dpi)), g, dpi, tolerance);
        }
        ExpectMarksAt(MarksOnPage(RenderPage(g, EveryBubbleFilled(scan::kLayouts[2], 1.0, 1.0), dpi)),
                      g, dpi, tolerance);
    }
}

// A fill inside the outline, with paper between: the outline must not add the
// two edges that would make it a mark.
TEST_P(RenderedMarks, FilledBubbleInsideItsOutlineDoesNotNestLikeAMark) {
    const double dpi = GetParam();
    const FormGeometry g = FormGeometryFor(Paper::A4);
    for (const double scale : {0.6, 0.75, 0.9}) {
        SCOPED_TRACE(scale);
        for (const scan::Layout& layout : scan::kLayouts)
            ExpectMarksAt(MarksOnPage(RenderPage(g, EveryBubbleFilled(layout, scale, 0.9), dpi)), g,
                          dpi, 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, RenderedMarks, ::testing::Values(60.0, 100.0, 150.0, 300.0),
                         [](const auto& info) { return std::to_string(int(info.param)) + "dpi"; });

// Depth of first children below the outermost contour of a lone mark.
TEST(RenderedMarks, OneMarkHasThreePrintedEdges) {
    const FormGeometry g = FormGeometryFor(Paper::A4);
    const double dpi = 150;
    const cv::Mat page = RenderPage(g, BlankForm(scan::kLayouts[0]), dpi);
    const cv::Point2d c = OnPage(g, {0, 0}, dpi);
    const int half = static_cast<int>(g.mark.side * g.mmPerSheetPx() * dpi / kMmPerInch);
    cv::Mat grey, edges;
    cv::cvtColor(page(cv::Rect(int(c.x) - half, int(c.y) - half, 2 * half, 2 * half)), grey,
                 cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 3);
    cv::Canny(grey, edges, 100, 200);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(edges, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    ASSERT_EQ(contours.size(), 6u) << "three edge lines, each an outer and an inner contour";
    int outermost = -1;
    for (int i = 0; i < 6; ++i)
        if (hierarchy[i][3] == -1) outermost = i;
    int depth = 0;
    for (int k = hierarchy[outermost][2]; k != -1; k = hierarchy[k][2]) ++depth;
    EXPECT_EQ(depth, 5);
}

// The filled cells of the 40-question form, warped by the true mark centres: each
// cell is cut by the line through the top marks and survives the binarisation.
TEST(CodeCells, FilledCellsSitOnTheTopMarkLineAndSurviveBinarisation) {
    const double dpi = 150;
    for (const Paper paper : {Paper::A4, Paper::A5}) {
        SCOPED_TRACE(PaperName(paper));
        const FormGeometry g = FormGeometryFor(paper);
        const scan::Layout& layout = scan::kLayouts[2];  // "00011"
        const cv::Mat page = Photographed(RenderPage(g, BlankForm(layout), dpi));
        std::vector<cv::Point2d> found = MarksOnPage(page);
        ASSERT_EQ(found.size(), 5u);
        const auto corners =
            scan::ArrangeNestedSquarePointsInClockWiseOrder(found, scan::ScanDirection::Portrait);
        ASSERT_TRUE(corners);
        // On the page: the dark blob under each filled cell's sample point crosses the line.
        cv::Mat grey, dark;
        cv::cvtColor(page, grey, cv::COLOR_RGBA2GRAY);
        cv::threshold(grey, dark, 100, 255, cv::THRESH_BINARY_INV);
        const cv::Point2d tl = (*corners)[0], tr = (*corners)[1];
        for (int cell : {3, 4}) {
            const double x = scan::kCodeCells[cell][0];
            const cv::Point2d at = OnPage(g, {x, 3}, dpi);
            cv::Mat blob = cv::Mat::zeros(dark.rows + 2, dark.cols + 2, CV_8U);
            cv::Rect box;
            cv::floodFill(dark, blob, cv::Point(int(at.x), int(at.y)), 255, &box, 0, 0,
                          4 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            const double lineY = tl.y + (tr.y - tl.y) * (at.x - tl.x) / (tr.x - tl.x);
            EXPECT_LT(box.y, lineY) << "cell " << cell + 1;
            EXPECT_GT(box.y + box.height, lineY) << "cell " << cell + 1;
        }
        cv::Mat sheet = scan::TransformRawMatrix(page, *corners);
        cv::Mat marked = sheet.clone();
        scan::vThres2(marked);
        EXPECT_EQ(scan::ReadFormCode(marked, sheet), "00011");
    }
}

}  // namespace
}  // namespace zenvor::form::testing
