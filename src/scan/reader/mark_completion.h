#pragma once
// Marks the nesting search missed, found again from the ones it found. On a sheet far
// from the camera, or smeared by a shaking hand, the light ring of a mark a few pixels
// wide blurs into its frame and centre: its edge lines no longer nest five deep, yet
// the mark still stands as a dark square of its fellows' size. When the search found
// two to five marks but no five that make a sheet, every dark square of the found
// marks' size and proportions is a candidate too, and the five that hold the found
// marks (of five found, all but one) and whose geometry is the printed form's are
// taken: four corners spanning the sheet's proportions, the fifth where the orientation
// mark belongs, all five one printed size. A choice that is not the only one is no choice: the marks the
// search found are kept, and the frame is refused as before.
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/marks.h"

namespace zenvor::scan {

struct MarkCompletionOptions {
    int leastNested = 2;             // marks found by their nesting, at least, to complete from
    double sideTolerance = 0.3;      // a candidate's side within this part of the found marks'
                                     // median side
    double leastSquareness = 0.75;   // its outline's area over its rotated bounding box's
    double mostElongation = 1.6;     // that box's long side over its short one
    double mostInkOverPaper = 0.75;  // the grey of its middle over the paper's around it
    double sheetSideSpread = 0.3;    // the five marks' sides on the sheet within this part of
                                     // their median: they are printed alike
    int mostCandidates = 9;          // candidates weighed at most (nested first, then by side)
};

// A mark candidate in the searched picture's pixels.
struct MarkCandidate {
    cv::Point2d centre;
    double side = 0;      // the square root of its outline's area
    bool nested = false;  // found by the nesting rule itself
};

// Every candidate in the contours of `search` (FindNestedSquares' pictures and lists
// of the same picture): the nested marks, and the dark squares of their size.
std::vector<MarkCandidate> MarkCandidates(const MarkSearchBuffers& search,
                                          const MarkCompletionOptions& options = {});

// Five marks whose geometry is a sheet's, as the reader orders them (the rules' ordering,
// or a sheet's in perspective) and the guard's geometry tests judge them.
bool MarksMakeASheet(const std::vector<cv::Point2d>& marks);

// `found` (FindNestedSquares' result on the picture `search` holds) unchanged when it is
// five that make a sheet, fewer than two or more than five, or when no other five do
// (or two differing fives do); otherwise the one five of the
// candidates that make a sheet, by y.
std::vector<cv::Point2d> CompleteMarks(const std::vector<cv::Point2d>& found,
                                       const MarkSearchBuffers& search,
                                       const MarkCompletionOptions& options = {});

}  // namespace zenvor::scan
