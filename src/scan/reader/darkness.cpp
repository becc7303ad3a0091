#include "scan/reader/darkness.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "scan/reader/reading_guard.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {
namespace {

// Where the reading guard looks: a disc well inside the bubble, and paper beyond its place.
constexpr double kInner = 0.2;
constexpr double kPlace = 0.45;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Darkness of every option of the first `questions` questions, and the levels it is of.
std::vector<std::array<double, 5>> DarknessOfBubbles(const Layout& l, const cv::Mat& red, int questions,
                                                     std::vector<BubbleLevels>& levels) {
    const int radius = std::max(2, static_cast<int>(kInner * l.optionPitch));
    const int reach = static_cast<int>(kPlace * std::min(l.optionPitch, l.rowPitch));
    levels.assign(questions, {});
    std::vector<double> paper;
    for (int q = 0; q < questions; ++q)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint c = BubbleCentre(l, q, j);
            const cv::Rect around(static_cast<int>(c.x - l.optionPitch / 2), static_cast<int>(c.y - l.rowPitch / 2),
                                  static_cast<int>(l.optionPitch), static_cast<int>(l.rowPitch));
            levels[q][j] = LevelsAt(red, {c.x, c.y}, radius, reach, around);
            paper.push_back(levels[q][j].paper);
        }
    const double sheetPaper = Median(paper);
    std::vector<std::array<double, 5>> darkness(questions);
    for (int q = 0; q < questions; ++q)
        for (int j = 0; j < 5; ++j) darkness[q][j] = Darkness(levels[q][j], sheetPaper);
    return darkness;
}

// The line between a mark and a smudge on this sheet: in the widest stretch free of any
// bubble's darkness between the lowest an erasure is (a part of the firm darkness) and
// the highest a faint mark may be (half the firm darkness, never past what the guard takes
// for a firm mark). A sheet's rubbed-out marks and its light marks each keep together, so
// the line falls between them; with neither, in the middle of the stretch.
double LineBetween(const std::vector<std::array<double, 5>>& darkness, double firm, const DarknessOptions& o) {
    const double lo = std::max(o.markFloor, o.erasedPart * firm);
    const double hi = std::max(lo, std::min(o.markPart * firm, o.faintAtMost));
    std::vector<double> points = {lo, hi};
    for (const auto& row : darkness)
        for (const double d : row)
            if (d > lo && d < hi) points.push_back(d);
    std::sort(points.begin(), points.end());
    double line = (lo + hi) / 2, widest = -1;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i] - points[i - 1] > widest) {
            widest = points[i] - points[i - 1];
            line = (points[i] + points[i - 1]) / 2;
        }
    return line;
}

}  // namespace

namespace {

// Darkness of every digit bubble of the student number, per column, from the sheet's red.
NumberDarkness DarknessOfDigits(const Layout& l, const cv::Mat& red) {
    const int radius = std::max(2, static_cast<int>(kInner * l.numberPitch));
    const int reach = static_cast<int>(kPlace * std::min(l.numberPitch, l.rowPitch));
    NumberDarkness number;
    number.levels.resize(5);
    std::vector<double> paper;
    for (int column = 0; column < 5; ++column)
        for (int d = 0; d < 10; ++d) {
            const PixelPoint c = DigitCentre(l, column, d);
            const cv::Rect around(static_cast<int>(c.x - l.numberPitch / 2), static_cast<int>(c.y - l.rowPitch / 2),
                                  static_cast<int>(l.numberPitch), static_cast<int>(l.rowPitch));
            number.levels[column][d] = LevelsAt(red, {c.x, c.y}, radius, reach, around);
            paper.push_back(number.levels[column][d].paper);
        }
    const double sheetPaper = Median(paper);
    number.darkness.resize(5);
    for (int column = 0; column < 5; ++column)
        for (int d = 0; d < 10; ++d) number.darkness[column][d] = Darkness(number.levels[column][d], sheetPaper);
    return number;
}

// Sets the five sampled pixels of the mark test at `c` to read `mark`.
void PaintSamples(cv::Mat& marked, PixelPoint c, bool mark) {
    const cv::Vec4b paint(0, 255, 255, 255);
    const int samples[5][2] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    if (IsBubbleMarked(marked, c.x, c.y) == mark) return;
    for (const auto& s : samples) {
        cv::Vec4b& p = marked.at<cv::Vec4b>(s[1], s[0]);
        if (mark) p = paint;
        else if (p[1] == 255 && p[2] == 255) p[2] = 254;
    }
}

}  // namespace

NumberDarkness MeasureNumber(const Layout& layout, const cv::Mat& corrected, const cv::Mat* red) {
    return DarknessOfDigits(layout, red != nullptr ? *red : corrected);
}

NumberMarks NumberByDarkness(const Layout& l, const NumberDarkness& number, const cv::Mat& marked, double line,
                             const DarknessOptions& o) {
    NumberMarks marks(5);
    for (int column = 0; column < 5; ++column)
        for (int d = 0; d < 10; ++d) {
            const PixelPoint c = DigitCentre(l, column, d);
            const double dark = number.darkness[column][d];
            marks[column][d] = dark >= line && (IsBubbleMarked(marked, c.x, c.y) || dark >= o.smudgeFrom);
        }
    return marks;
}

std::vector<int> NumberColumnsInDoubt(const Layout& l, const NumberDarkness& number, const cv::Mat& marked,
                                      double line, const DarknessOptions& o) {
    std::vector<int> doubt;
    for (int column = 0; column < 5; ++column)
        for (int d = 0; d < 10; ++d) {
            const PixelPoint c = DigitCentre(l, column, d);
            const bool painted = IsBubbleMarked(marked, c.x, c.y);
            const double dark = number.darkness[column][d];
            const bool mark = dark >= line && (painted || dark >= o.smudgeFrom);
            if (mark != painted || (!mark && dark >= o.smudgeFrom)) {
                doubt.push_back(column + 1);
                break;
            }
        }
    return doubt;
}

BubbleMarks PaintedMarks(const Layout& layout, const cv::Mat& marked, int questions) {
    BubbleMarks marks(std::clamp(questions, 0, layout.capacity));
    for (size_t q = 0; q < marks.size(); ++q)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint c = BubbleCentre(layout, static_cast<int>(q), j);
            marks[q][j] = IsBubbleMarked(marked, c.x, c.y);
        }
    return marks;
}

DarknessReading ReadByDarkness(const Layout& layout, const cv::Mat& corrected,
                               const BubbleMarks& painted, const DarknessOptions& o, const cv::Mat* red) {
    DarknessReading r;
    const int n = std::min<int>(painted.size(), layout.capacity);
    const auto darkness = DarknessOfBubbles(layout, red != nullptr ? *red : corrected, n, r.levels);
    std::vector<double> darkest;
    for (int q = 0; q < n; ++q) {
        const double most = *std::max_element(darkness[q].begin(), darkness[q].end());
        const bool pencil = most >= o.smudgeFrom ||
                            std::any_of(painted[q].begin(), painted[q].end(), [](bool b) { return b; });
        if (pencil) darkest.push_back(most);
    }
    r.firm = Median(darkest);
    r.line = LineBetween(darkness, r.firm, o);
    r.marks.resize(n);
    for (int q = 0; q < n; ++q) {
        bool flag = false;
        for (int j = 0; j < 5; ++j) {
            const double d = darkness[q][j];
            const bool mark = d >= r.line && (painted[q][j] || d >= o.smudgeFrom);
            r.marks[q][j] = mark;
            // A smudge: painted by the rules or clearly dark, yet under the line.
            if (!mark && (painted[q][j] || d >= o.smudgeFrom)) flag = true;
            if (mark != painted[q][j]) flag = true;
        }
        if (flag) r.flagged.push_back(q + 1);
    }
    return r;
}

void PaintDecision(cv::Mat& marked, const Layout& layout, const BubbleMarks& marks) {
    for (size_t q = 0; q < marks.size(); ++q)
        for (int j = 0; j < 5; ++j) PaintSamples(marked, BubbleCentre(layout, static_cast<int>(q), j), marks[q][j]);
}

void PaintNumberDecision(cv::Mat& marked, const Layout& layout, const NumberMarks& marks) {
    for (size_t column = 0; column < marks.size(); ++column)
        for (int d = 0; d < 10; ++d) PaintSamples(marked, DigitCentre(layout, static_cast<int>(column), d), marks[column][d]);
}

}  // namespace zenvor::scan
