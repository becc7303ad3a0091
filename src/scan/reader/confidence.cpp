#include "scan/reader/confidence.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "scan/reader/channel_stats.h"
#include "scan/reader/sampling.h"
#include "scan/reader/spot_levels.h"

namespace zenvor::scan {
namespace {

const cv::Scalar kReviewColour(255, 140, 0, 255);  // orange, apart from the verdict dots

constexpr std::string_view kLetters = "ABCDE";

// Radius of the disc read inside a bubble, well within its printed outline.
int InnerRadius(const Layout& layout) {
    return std::max(2, static_cast<int>(0.2 * layout.optionPitch));
}

// The paper's level around a question: the median red value (the upper one of an even
// count) over the box of its row, which marks cover only a small part of.
double RowPaperLevel(const cv::Mat& red, const Layout& layout, int question) {
    const PixelPoint a = BubbleCentre(layout, question, 0), e = BubbleCentre(layout, question, 4);
    const int half = static_cast<int>(layout.rowPitch / 2), side = static_cast<int>(layout.optionPitch / 2);
    cv::Rect box(a.x - side, a.y - half, e.x - a.x + 2 * side, 2 * half);
    box &= cv::Rect(0, 0, red.cols, red.rows);
    if (box.empty()) return 255;
    const ChannelCounts counts = CountInBox(red, box);
    return std::max(1.0, static_cast<double>(ValueAtRank(counts, counts.total / 2)));
}

// The fill of a bubble whose disc's mean red is `inside`.
double FillOf(double inside, double paper) {
    return std::clamp((paper - inside) / paper, 0.0, 1.0);
}

double FillOf(const cv::Mat& red, const Layout& layout, PixelPoint centre, double paper) {
    return FillOf(MeanInDisc(red, {centre.x, centre.y}, InnerRadius(layout), 255), paper);
}

// How far a fill is from the middle of the uncertain band, 0 in the middle, 1 at
// either edge of the band and beyond.
double BubbleConfidence(double fill, const ReviewOptions& o) {
    const double middle = (o.emptyBelow + o.markedAbove) / 2, half = (o.markedAbove - o.emptyBelow) / 2;
    return std::clamp(std::abs(fill - middle) / half, 0.0, 1.0);
}

QuestionConfidence JudgeQuestion(const std::array<double, 5>& fill, char read,
                                 const ReviewOptions& o) {
    QuestionConfidence q;
    q.fill = fill;
    q.confidence = 1;
    int marked = 0, letter = 0;
    for (int j = 0; j < 5; ++j) {
        q.confidence = std::min(q.confidence, BubbleConfidence(fill[j], o));
        if (fill[j] >= o.markedAbove) ++marked, letter = j;
    }
    q.fromFills = marked == 0 ? ' ' : marked == 1 ? kLetters[letter] : '*';
    if (q.fromFills != read) q.confidence = 0;
    q.review = q.confidence < 1;
    return q;
}

// The thresholds for this sheet: "clearly a mark" comes down to a part of the
// student's own pencil (the median fill of the single marks the rules read) when
// that pencil is light, never closer to "clearly none" than the band.
ReviewOptions ForThisPencil(const ReviewOptions& o, const std::vector<std::array<double, 5>>& fills,
                            std::string_view read) {
    std::vector<double> pencil;
    for (std::size_t q = 0; q < fills.size(); ++q)
        if (const auto j = kLetters.find(read[q]); j != std::string_view::npos)
            pencil.push_back(fills[q][j]);
    ReviewOptions sheet = o;
    if (pencil.empty()) return sheet;
    std::nth_element(pencil.begin(), pencil.begin() + pencil.size() / 2, pencil.end());
    const double own = o.ofPencil * pencil[pencil.size() / 2];
    sheet.markedAbove = std::max(o.emptyBelow + o.band, std::min(o.markedAbove, own));
    return sheet;
}

}  // namespace

double BubbleFill(const cv::Mat& corrected, const Layout& layout, PixelPoint centre, double paper) {
    return FillOf(corrected, layout, centre, paper);
}

SheetReview ReviewAnswers(const Layout& layout, const cv::Mat& corrected, std::string_view answersRead,
                          const ReviewOptions& options, const cv::Mat* redChannel,
                          const std::vector<BubbleLevels>* levels) {
    detail::RequireSheetPicture(corrected, "ReviewAnswers");
    SheetReview review;
    if (!options.enabled) return review;
    const cv::Mat& red = redChannel != nullptr ? *redChannel : corrected;
    const int n = std::min<int>(answersRead.size(), layout.capacity);
    std::vector<std::array<double, 5>> fills;
    for (int q = 0; q < n; ++q) {
        const double paper = RowPaperLevel(red, layout, q);
        // The darkness reading's disc is this one (a bubble's centre is always on the sheet).
        const bool known = levels != nullptr && q < static_cast<int>(levels->size());
        std::array<double, 5> fill{};
        for (int j = 0; j < 5; ++j)
            fill[j] = known ? FillOf((*levels)[q][j].inside, paper)
                            : FillOf(red, layout, BubbleCentre(layout, q, j), paper);
        fills.push_back(fill);
    }
    const ReviewOptions sheet = ForThisPencil(options, fills, answersRead);
    for (int q = 0; q < n; ++q) {
        review.questions.push_back(JudgeQuestion(fills[q], answersRead[q], sheet));
        if (review.questions.back().review) review.review.push_back(q + 1);
    }
    return review;
}

void DrawReviewMarks(cv::Mat& rgba, const Layout& layout, const SheetReview& review) {
    const int radius = static_cast<int>(0.45 * layout.optionPitch);
    for (int number : review.review)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint c = BubbleCentre(layout, number - 1, j);
            cv::circle(rgba, {c.x, c.y}, radius, kReviewColour, 2);
        }
    // A number column and a code cell are framed whole.
    const int half = static_cast<int>(0.45 * layout.numberPitch);
    for (int column : review.numberReview) {
        if (column < 1 || column > 5) continue;
        const PixelPoint top = DigitCentre(layout, column - 1, 0), bottom = DigitCentre(layout, column - 1, 9);
        cv::rectangle(rgba, {top.x - half, top.y - half}, {bottom.x + half, bottom.y + half}, kReviewColour, 2);
    }
    for (int cell : review.codeReview) {
        if (cell < 1 || cell > static_cast<int>(kCodeCells.size())) continue;
        const auto [x, y] = kCodeCells[cell - 1];
        cv::rectangle(rgba, {x - 14, 0}, {x + 14, y + 17}, kReviewColour, 2);
    }
}

}  // namespace zenvor::scan
