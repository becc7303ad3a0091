#pragma once
// The misread guard's second half: after the rules have read the code of a sheet whose
// geometry passed (guard.h), the frame is kept only when what they read is what the
// sheet shows. Paper that is not flat moves bubbles off the grid the four corners
// predict; dim light and a lamp's reflection take a mark's contrast under the rules'
// fixed one, or wash it out. Each leaves a trace the rules do not look at:
//  - glare: a bubble or code cell read empty under saturated paper, unless it is as
//    light as its paper and its own middle is not saturated (on a sheet whose paper is
//    not saturated all over: a scan's is, and its marks are intact), or any spot whose
//    middle is well lighter than the paper around it: on the review list, or refused
//    when it cannot be judged (JudgeReading);
//  - darkness: every bubble and code cell the rules read filled is clearly darker than
//    the paper right around it, and none they read empty is as dark as a firm mark (a
//    faint or half-erased one between is the review list's to flag);
//  - a mark off the grid: a blob the rules painted over the bubbles that does not lie
//    on the bubbles they read.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/darkness.h"
#include "scan/reader/spot_levels.h"
#include "scan/reader/layout.h"

namespace zenvor::scan {

// Why the reading is not to be trusted ("guard: ..."), or nullopt. `corrected` is the
// 640 x 497 RGBA sheet before any dot is drawn on it, `marked` the same after the
// binarisation painted its blobs, `code` the form-type code read and `layout` the one
// it names; without one only the code cells are judged.
// What glare hides on a sheet the guard keeps, to be looked at: 1-based questions,
// student-number columns and form-code cells.
struct WashedOut {
    std::vector<int> questions;
    std::vector<int> columns;
    std::vector<int> cells;
};

struct ReadingVerdict {
    std::optional<std::string> refusal;  // why the reading is not to be trusted, or nullopt
    WashedOut washed;                    // when kept: what the glare hides
};

// The guard's judgement: a refusal, or the reading kept with what glare hides on it.
// A bubble or code cell glare washes out is never taken for blank in silence: it goes
// on the review list, or, a code cell washed out whole or most of the bubbles covered,
// the reading is refused ("guard: glare over the form code", "... over the marks").
// `bubbleLevels`, when given, are the levels of the first questions' bubbles as the
// darkness reading measured them on the same picture (DarknessReading::levels), which
// the guard would measure alike. `digits`, when given, is what the reading holds for the
// student number (read from darkness too) in place of the rules' blobs, and `digitLevels`
// its digits' levels (NumberDarkness::levels).
ReadingVerdict JudgeReading(const Layout* layout, const std::string& code, const cv::Mat& corrected,
                            const cv::Mat& marked, const BubbleMarks* answers = nullptr,
                            const std::vector<BubbleLevels>* bubbleLevels = nullptr,
                            const NumberMarks* digits = nullptr,
                            const std::vector<DigitLevels>* digitLevels = nullptr);

// `code` with every cell the rules read empty read filled where `corrected` (the sheet
// before any dot) is as dark there as a firm mark: a bend that lifts the code cells past
// the picture's top edge leaves a filled cell too thin for the binarisation, and its ink
// is still there to see. A cell washed out by glare is not dark, and stays as read.
std::string CodeWithDarkCells(const std::string& code, const cv::Mat& corrected);

// `answers`, when given, is what the reading holds for the first questions (read from
// darkness, darkness.h) in place of the rules' blobs; blobs it reads blank still count as
// on the grid.
std::optional<std::string> ReadingGuardRejects(const Layout* layout, const std::string& code,
                                               const cv::Mat& corrected, const cv::Mat& marked,
                                               const BubbleMarks* answers = nullptr);

}  // namespace zenvor::scan
