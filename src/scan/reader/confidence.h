#pragma once
// Confidence per question and the sheet's review list: a stage after the reading
// rules, over the corrected sheet picture itself (before any dot is drawn on it).
// Each bubble's fill is the darkness inside it against the paper of its row, in the
// red channel, where the form's pink drop-out print vanishes and pencil does not.
// A question whose bubbles all sit clearly on one side (empty or filled, "filled"
// measured also against the student's own pencil) and whose fills agree with what
// the rules read is sound; a fill in between (a faint mark,
// an erased one, a light second mark) or a disagreement puts it on the review list.
// The grade stays the rules' own: the list only says where to look.
#include <array>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/layout.h"
#include "scan/reader/spot_levels.h"

namespace zenvor::scan {

struct ReviewOptions {
    bool enabled = true;        // compute fills and the review list (on by default)
    double emptyBelow = 0.12;   // a fill under this is clearly no mark
    double markedAbove = 0.40;  // a fill over this is clearly a mark...
    double ofPencil = 0.6;      // ...or over this part of the sheet's own pencil (the median
                                // fill of the marks the rules read), for a light hand
    double band = 0.08;         // the uncertain band is never narrower than this
};

struct QuestionConfidence {
    std::array<double, 5> fill{};  // per option A..E: 0 paper, 1 black
    char fromFills = ' ';          // what the fills alone say: a letter, '*' or ' '
    double confidence = 1;         // 0 (on the line, or the fills disagree with the rules) to 1
    bool review = false;
};

struct SheetReview {
    std::vector<QuestionConfidence> questions;  // one per question read
    std::vector<int> review;                    // the questions to look at, 1-based
    std::vector<int> numberReview;              // the student number's columns to look at, 1-based
    std::vector<int> codeReview;                // the form code's cells to look at, 1-based
};

// Darkness inside the bubble at `centre` against `paper` (the row's paper level in
// the red channel), 0 to 1.
double BubbleFill(const cv::Mat& corrected, const Layout& layout, PixelPoint centre, double paper);

// `answersRead` is the rules' answer text (a letter, "*" or " " per question); one
// entry per character. `corrected` is the 640 x 497 RGBA sheet without dots, whose red is
// read in place, or from `red` (its red channel) when given. `levels`, when given, are the
// first questions' levels as the darkness reading measured them on the same picture
// (DarknessReading::levels), whose disc means are the fills' own.
SheetReview ReviewAnswers(const Layout& layout, const cv::Mat& corrected,
                          std::string_view answersRead, const ReviewOptions& options,
                          const cv::Mat* red = nullptr, const std::vector<BubbleLevels>* levels = nullptr);

// Circles every bubble of each question on the review list, and frames each number
// column and code cell on it, in the review colour.
void DrawReviewMarks(cv::Mat& rgba, const Layout& layout, const SheetReview& review);

}  // namespace zenvor::scan
