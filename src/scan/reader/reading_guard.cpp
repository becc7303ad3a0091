#include "scan/reader/reading_guard.h"

#include <algorithm>
#include <array>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "scan/reader/channel_stats.h"
#include "scan/reader/readers.h"
#include "scan/reader/rgba_passes.h"

namespace zenvor::scan {
namespace {

// The paper's level in a box is this percentile of it: a filled bubble covers at most
// a third of its box, the print in red nothing.
constexpr double kPaperPercentile = 0.8;
// The line between a mark and paper in Darkness(). Measured on simulated photos: the
// lightest pencil, blurred by the camera, at 0.4 and more in any light without glare;
// an empty bubble at 0.07 at most under the hardest light, shadow and noise.
constexpr double kClearlyDark = 0.12;
// A mark the rules did not read counts against the reading only when it is as dark as a
// firm mark: a student's faint or half-erased mark lies between, and goes on the review
// list instead of costing the whole sheet.
constexpr double kFirmMark = 0.35;
// Under saturated paper, where noise is clipped away, a bubble darker than this holds
// something the glare has half washed out.
constexpr double kFaint = 0.04;
// Nothing printed is lighter than paper, and even light leaves a spot's middle within a
// few hundredths of the paper around it; a middle lighter by this is under a spot of
// light too small for the paper around it to show how bright it is there.
constexpr double kLighter = 0.2;
// Paper levels in the brightest channel: saturated at a bubble, and (as the median over
// the sheet's bubbles) white all over, as scans and digital pages are.
constexpr double kSaturated = 250;
constexpr double kWhiteSheet = 240;
// The part of a painted blob that must lie on bubbles the rules read; a bubble's place
// reaches this part of the smaller pitch from its centre.
constexpr double kOnBubbles = 0.7;
// A glare over more than this part of the bubbles (a quarter) leaves too little to grade.
constexpr double kMostCovered = 0.25;
constexpr double kPlaceReach = 0.45;

// A bubble or code cell: where the rules sample it and the box of paper around it.
struct Spot {
    cv::Point centre;
    cv::Rect around;
    int radius = 2;      // of the disc read inside it
    int reach = 4;       // of its place: paper lies beyond
    bool read = false;   // what the reading holds there
    bool painted = false;  // what the rules' blobs cover there
    bool bubble = true;  // false for a code cell
    int question = -1;   // 0-based: the question, number column or code cell it belongs to
    int option = -1;     // 0-based, of a question's bubble or a number column's digit
    int column = -1;
    int cell = -1;
    double darkness = 0; // Darkness() there
    double top = 0;        // the paper level of its box in its brightest channel...
    double topInside = 0;  // ...and of its disc, both measured only on a frame with glare
};

int PlaceReach(const Layout& layout) {
    return static_cast<int>(kPlaceReach * std::min(layout.optionPitch, layout.rowPitch));
}

cv::Rect BoxAround(PixelPoint c, double width, double height) {
    return {static_cast<int>(c.x - width / 2), static_cast<int>(c.y - height / 2),
            static_cast<int>(width), static_cast<int>(height)};
}

// The layout's bubbles and digits, when there is a layout, and the code cells.
std::vector<Spot> SpotsOf(const Layout* layout, const std::string& code, const cv::Mat& marked,
                          const BubbleMarks* answers, const NumberMarks* digits = nullptr) {
    std::vector<Spot> spots;
    if (layout != nullptr) {
        const Layout& l = *layout;
        const int radius = std::max(2, static_cast<int>(0.2 * l.optionPitch));
        const int reach = PlaceReach(l);
        const auto add = [&](PixelPoint c, double width) {
            const bool painted = IsBubbleMarked(marked, c.x, c.y);
            spots.push_back({{c.x, c.y}, BoxAround(c, width, l.rowPitch), radius, reach, painted, painted});
        };
        for (int q = 0; q < l.capacity; ++q)
            for (int j = 0; j < 5; ++j) {
                add(BubbleCentre(l, q, j), l.optionPitch);
                spots.back().question = q;
                spots.back().option = j;
                if (answers != nullptr && q < static_cast<int>(answers->size()))
                    spots.back().read = (*answers)[q][j];
            }
        for (int column = 0; column < 5; ++column)
            for (int d = 0; d < 10; ++d) {
                add(DigitCentre(l, column, d), l.numberPitch);
                spots.back().column = column;
                spots.back().option = d;
                if (digits != nullptr && column < static_cast<int>(digits->size()))
                    spots.back().read = (*digits)[column][d];
            }
    }
    // Code cells hang from the top edge; the rules sample y 1 to 5 of them.
    for (size_t i = 0; i < kCodeCells.size() && i < code.size(); ++i) {
        const auto [x, y] = kCodeCells[i];
        spots.push_back({{x, y}, cv::Rect(x - 24, 0, 48, 30), 2, 16, code[i] == '1', code[i] == '1', false});
        spots.back().cell = static_cast<int>(i);
    }
    return spots;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

enum class Glare { Judged, Ignored };

// Each spot's darkness against the sheet's usual paper, and (to judge glare) its levels
// in the brightest channel: glare saturates one channel first, and a mark's contrast goes
// with it. The red is read in place from the RGBA picture.
// The darkness reading measures a digit with the number's pitch where the guard takes the
// options' (SpotsOf): the same on every layout, so that one measure serves both.
static_assert(std::all_of(kLayouts.begin(), kLayouts.end(),
                          [](const Layout& l) { return l.numberPitch == l.optionPitch; }));

// The levels the darkness reading measured already for a spot, or nullptr.
const SpotLevels* Measured(const Spot& s, const std::vector<BubbleLevels>* bubbles,
                           const std::vector<DigitLevels>* digits) {
    if (s.question >= 0 && bubbles != nullptr && s.question < static_cast<int>(bubbles->size()))
        return &(*bubbles)[s.question][s.option];
    if (s.column >= 0 && digits != nullptr && s.column < static_cast<int>(digits->size()))
        return &(*digits)[s.column][s.option];
    return nullptr;
}

void Measure(std::vector<Spot>& spots, const cv::Mat& corrected, const std::vector<BubbleLevels>* bubbles,
             const std::vector<DigitLevels>* digits, Glare glare) {
    // Most frames have no saturated pixel at all, and so no box of saturated paper.
    const bool saturated = glare == Glare::Judged && BrightestOf(corrected) >= kSaturated;
    const cv::Mat top = saturated ? BrightestChannel(corrected) : cv::Mat();
    std::vector<SpotLevels> levels;
    levels.reserve(spots.size());
    std::vector<double> paper, cellPaper;
    for (Spot& s : spots) {
        const SpotLevels* known = Measured(s, bubbles, digits);
        levels.push_back(known != nullptr ? *known : LevelsAt(corrected, s.centre, s.radius, s.reach, s.around));
        (s.bubble ? paper : cellPaper).push_back(levels.back().paper);
        if (!saturated) continue;
        s.top = PercentileInBox(top, s.around, kPaperPercentile);
        s.topInside = MeanInDisc(top, s.centre, s.radius, 0);
    }
    const double sheetPaper = Median(paper.empty() ? cellPaper : paper);
    for (size_t i = 0; i < spots.size(); ++i) spots[i].darkness = Darkness(levels[i], sheetPaper);
}

// Under saturated paper an empty bubble and a mark the glare washed out look the same,
// and a mark it half washed out is only a little darker than the paper: a bubble read
// empty there is known to be empty only when its own middle is not saturated and is no
// darker than the paper around it. A spot of light centred on a spot, saturated or not,
// hides how dark it is. None is glared on a sheet white all over (a scan's paper is
// saturated, and its marks are intact).
std::vector<const Spot*> GlaredSpots(const std::vector<Spot>& spots) {
    const auto glared = [](const Spot& s) {
        if (s.darkness <= -kLighter) return true;
        if (s.top < kSaturated || s.read) return false;
        return s.topInside >= kSaturated || s.darkness >= kFaint;
    };
    std::vector<const Spot*> out;
    for (const Spot& s : spots)
        if (glared(s)) out.push_back(&s);
    if (out.empty()) return out;
    std::vector<double> top;
    for (const Spot& s : spots) top.push_back(s.top);
    if (Median(top) >= kWhiteSheet) out.clear();
    return out;
}

void AddOnce(std::vector<int>& list, int number) {
    if (std::find(list.begin(), list.end(), number) == list.end()) list.push_back(number);
}

// What the glare hides goes on the review list: the questions and number columns it
// lies over, and code cells it half washes out. A code cell it washes out whole cannot
// be judged (the layout hangs on it), nor a sheet most of whose bubbles it covers.
std::optional<std::string> JudgeGlare(const std::vector<Spot>& spots, WashedOut& washed) {
    const std::vector<const Spot*> glared = GlaredSpots(spots);
    int bubbles = 0, covered = 0;
    for (const Spot& s : spots) bubbles += s.bubble;
    for (const Spot* s : glared) {
        if (s->cell >= 0) {
            if (s->topInside >= kSaturated || s->darkness <= -kLighter) return "guard: glare over the form code";
            AddOnce(washed.cells, s->cell + 1);
            continue;
        }
        ++covered;
        if (s->question >= 0) AddOnce(washed.questions, s->question + 1);
        if (s->column >= 0) AddOnce(washed.columns, s->column + 1);
    }
    if (covered > kMostCovered * bubbles) return "guard: glare over the marks";
    std::sort(washed.questions.begin(), washed.questions.end());
    std::sort(washed.columns.begin(), washed.columns.end());
    std::sort(washed.cells.begin(), washed.cells.end());
    return std::nullopt;
}

// The rules and the darkness must agree on every spot.
std::optional<std::string> DarknessDisagrees(const std::vector<Spot>& spots) {
    for (const Spot& s : spots) {
        if (!s.read && s.darkness >= kFirmMark) return "guard: a mark the rules did not read";
        if (s.read && s.darkness < kClearlyDark) return "guard: a mark read where the sheet shows none";
    }
    return std::nullopt;
}

// Every blob the rules painted whose centre lies in a bubble's box, against the places
// of the bubbles they read.
bool MarkOffTheGrid(const std::vector<Spot>& spots, const cv::Mat& marked) {
    const cv::Mat painted = PaintedMask(marked);
    cv::Mat places = cv::Mat::zeros(marked.size(), CV_8UC1);
    for (const Spot& s : spots)
        if (s.bubble && (s.read || s.painted)) cv::circle(places, s.centre, s.reach, cv::Scalar(255), cv::FILLED);
    std::vector<std::vector<cv::Point>> blobs;
    cv::findContours(painted, blobs, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (size_t i = 0; i < blobs.size(); ++i) {
        const cv::Rect box = cv::boundingRect(blobs[i]);
        const cv::Point centre = (box.tl() + box.br()) / 2;
        const bool overBubbles = std::any_of(spots.begin(), spots.end(), [&](const Spot& s) {
            return s.bubble && s.around.contains(centre);
        });
        if (!overBubbles) continue;
        cv::Mat blob = cv::Mat::zeros(box.size(), CV_8UC1);
        // Drawn from a list of its own: the library allocates a header for every contour
        // of the list it is given, even to draw one of them.
        const std::vector<std::vector<cv::Point>> one = {blobs[i]};
        cv::drawContours(blob, one, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), 0, -box.tl());
        const int area = cv::countNonZero(blob);
        cv::bitwise_and(blob, places(box), blob);
        if (cv::countNonZero(blob) < kOnBubbles * area) return true;
    }
    return false;
}

}  // namespace

SpotLevels LevelsAt(const cv::Mat& red, cv::Point centre, int radius, int reach,
                    const cv::Rect& around) {
    SpotLevels levels;
    levels.paper = PercentileInBox(red, around, 0.5, centre, reach);
    levels.inside = MeanInDisc(red, centre, radius, levels.paper);
    return levels;
}

double Darkness(const SpotLevels& levels, double sheetPaper) {
    const double paper = std::min(levels.paper, sheetPaper);
    return paper > 0 ? (levels.paper - levels.inside) / paper : 0;
}

std::string CodeWithDarkCells(const std::string& code, const cv::Mat& corrected) {
    std::vector<Spot> cells = SpotsOf(nullptr, code, corrected, nullptr);
    Measure(cells, corrected, nullptr, nullptr, Glare::Ignored);
    std::string dark = code;
    for (const Spot& s : cells)
        if (!s.read && s.darkness >= kFirmMark) dark[s.cell] = '1';
    return dark;
}

ReadingVerdict JudgeReading(const Layout* layout, const std::string& code, const cv::Mat& corrected,
                            const cv::Mat& marked, const BubbleMarks* answers,
                            const std::vector<BubbleLevels>* bubbleLevels, const NumberMarks* digits,
                            const std::vector<DigitLevels>* digitLevels) {
    ReadingVerdict v;
    std::vector<Spot> spots = SpotsOf(layout, code, marked, answers, digits);
    Measure(spots, corrected, bubbleLevels, digitLevels, Glare::Judged);
    if ((v.refusal = JudgeGlare(spots, v.washed))) return v;
    if ((v.refusal = DarknessDisagrees(spots))) return v;
    if (MarkOffTheGrid(spots, marked)) v.refusal = "guard: a mark off the bubble grid";
    return v;
}

std::optional<std::string> ReadingGuardRejects(const Layout* layout, const std::string& code,
                                               const cv::Mat& corrected, const cv::Mat& marked,
                                               const BubbleMarks* answers) {
    return JudgeReading(layout, code, corrected, marked, answers).refusal;
}

}  // namespace zenvor::scan
