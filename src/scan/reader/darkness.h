#pragma once
// Answers read from darkness. The rules paint every blob the adaptive threshold finds,
// and an erased mark's grey smudge is often dark enough for that: read by the blobs
// alone it is an answer, or beside the firm mark a double mark. Here each bubble's
// darkness (its middle against the paper around it, reading_guard.h) is set against the
// sheet's own firm marks: the median darkness of the darkest bubble of every question
// that holds pencil. Between a part of that (what an erasure leaves at least) and half of
// it the sheet's bubbles fall into its rubbed-out marks and its light ones, and the line
// between mark and smudge is drawn in the widest gap between them. A lighter bubble the
// rules painted, or one clearly darker than paper, is an erased mark's smudge: it reads
// blank and its question goes on the review list. A light hand's sheet sets its own,
// lower, line: faint marks read as marks, and a question nobody touched is never flagged.
#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/layout.h"
#include "scan/reader/spot_levels.h"

namespace zenvor::scan {

struct DarknessOptions {
    // The line between a mark and an erased mark's smudge is drawn per sheet in the widest
    // gap between the bubbles' darkness from erasedPart of the firm darkness (but at least
    // markFloor) up to markPart of it (but at most faintAtMost).
    double erasedPart = 0.15;
    double markPart = 0.5;
    double markFloor = 0.10;
    double faintAtMost = 0.33;  // under the guard's firm mark: a mark this dark is read
    double smudgeFrom = 0.08; // darker than this and under the mark line: a smudge even
                              // where the rules painted nothing
};

using BubbleMarks = std::vector<std::array<bool, 5>>;  // per question, per option A..E

struct DarknessReading {
    BubbleMarks marks;          // what the darkness reads, per question of `painted`
    std::vector<int> flagged;   // 1-based: a smudge read blank, or the rules' blobs overruled
    double firm = 0;            // the sheet's firm darkness (0: no pencil on it)
    double line = 0;            // the line between a mark and a smudge on this sheet
    std::vector<BubbleLevels> levels;  // per question: the red levels each darkness is of
};

// `painted` is what the rules read (IsBubbleMarked) per question; `corrected` the
// 640 x 497 RGBA sheet before any dot is drawn on it, whose red is read in place, or
// from `red` (its red channel) when given.
DarknessReading ReadByDarkness(const Layout& layout, const cv::Mat& corrected,
                               const BubbleMarks& painted, const DarknessOptions& options = {},
                               const cv::Mat* red = nullptr);

using NumberMarks = std::vector<std::array<bool, 10>>;  // per column, per digit 0..9
using DigitLevels = std::array<SpotLevels, 10>;          // per digit 0..9 of a number column

// The student number's digit bubbles measured once for every reader of them.
struct NumberDarkness {
    std::vector<std::array<double, 10>> darkness;  // per column, per digit: Darkness()
    std::vector<DigitLevels> levels;               // the red levels each darkness is of
};

// `corrected` is the 640 x 497 RGBA sheet before any dot is drawn on it; its red is read
// in place, or from `red` (its red channel) when given.
NumberDarkness MeasureNumber(const Layout& layout, const cv::Mat& corrected, const cv::Mat* red = nullptr);

// The student number's digits read from darkness with `line`, as the answers are: a digit
// at least as dark as the line, and painted by the rules or clearly darker than paper, is
// marked. A light hand's number reads as its answers do.
NumberMarks NumberByDarkness(const Layout& layout, const NumberDarkness& number, const cv::Mat& marked,
                             double line, const DarknessOptions& options = {});

// The student number's columns (1-based) whose digits the rules and the darkness do not
// read alike, or that hold a smudge, with `line` the sheet's line between mark and smudge.
std::vector<int> NumberColumnsInDoubt(const Layout& layout, const NumberDarkness& number,
                                      const cv::Mat& marked, double line, const DarknessOptions& options = {});

// The rules' marks for the first `questions` questions of the layout.
BubbleMarks PaintedMarks(const Layout& layout, const cv::Mat& marked, int questions);

// `marked` with the sampled pixels of every bubble of the first marks.size() questions
// set to what `marks` says: painted where it reads a mark, unpainted where not, so that
// the answer readers read the darkness' decision.
void PaintDecision(cv::Mat& marked, const Layout& layout, const BubbleMarks& marks);
// The same for the student number's digits.
void PaintNumberDecision(cv::Mat& marked, const Layout& layout, const NumberMarks& marks);

}  // namespace zenvor::scan
