#pragma once
// One call from a camera frame to a graded sheet: the per-frame steps of the
// scanning screen without the screen (no camera, log, widgets or upload).
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/coarse_marks.h"
#include "scan/reader/confidence.h"
#include "scan/reader/darkness.h"
#include "scan/reader/layout.h"
#include "scan/reader/marks.h"
#include "scan/reader/registration.h"
#include "scan/reader/readers.h"

namespace zenvor::scan {

// Working pictures a reader keeps between reads (marks.h): frames of one size, and a
// still's rungs, then allocate them once. Nothing in them outlives a read; what a
// reading returns is its own. One per thread.
struct ReadBuffers {
    MarkSearchBuffers marks;
    CoarseSearchBuffers coarse;  // the search on a half-size copy first (coarse_marks.h)
    cv::Mat marked, clean;  // the sheet binarised, and as warped, before any dot
    cv::Mat binary;         // the binarisation's grey work picture (vThres2)
    cv::Mat rescaled, soft; // a still's rescaled copy and its blur (still.h)
    RegistrationBuffers registration;  // the grid registration's evidence maps (registration.h)
};

struct ReadOptions {
    double c1 = 100;  // lower hysteresis threshold of the mark edge detector
    double c2 = 200;  // upper hysteresis threshold of the mark edge detector
    double b = 3;     // blur kernel side before edge detection (odd)
    std::string key;  // answer key, one letter per question; its length is the question count
    int type = 0;     // wrong answers that cancel one correct answer; 0: no penalty
    // Search the marks on a half-size copy first and measure them on the frame around
    // where they were seen (coarse_marks.h); the whole frame only when that fails.
    bool coarseFirst = true;
    bool guard = true;  // drop a frame whose warped geometry is no real sheet's (guard.h)
    // With the guard: when the search finds two or more marks but no five that make a
    // sheet, take dark squares of their size as marks where the form's geometry wants
    // them (mark_completion.h).
    bool completeMarks = true;
    // Lower every saturated channel of the sheet to 254 before binarising, so that only
    // painted blobs carry the 255 the mark tests look for. Pure white paper (scans and
    // digital images) and glare would otherwise read as filled cells and bubbles.
    bool whiteIsPaper = true;
    // Even out the sheet's light before binarising (even_light.h); the still-photo ladder
    // reads a sheet so when the misread guard distrusts its first reading.
    bool evenLight = false;
    // With an empty key, read every question of the layout without grading
    // (AnswerReading::graded false) instead of reading none.
    bool readAllWithoutKey = false;
    // Register the bubble grid locally after the corners (registration.h), so that a bowed
    // or curled sheet is read where its bubbles lie; a flat sheet is read as warped.
    bool registerGrid = true;
    // Read the answers from darkness against the sheet's firm marks (darkness.h): an erased
    // mark's smudge reads blank and is flagged, beside a firm mark the firm one is read.
    bool fromDarkness = true;
    DarknessOptions darkness;
    ReviewOptions review;  // fills, confidence and the review list (confidence.h); on by default
    ReadBuffers* buffers = nullptr;  // kept across reads by the caller; null: fresh each read
};

// Why a frame was not read: the first step it failed, in the order they run.
enum class ReadFailure {
    None,        // read
    NoFrame,     // an empty frame
    NoMarks,     // no mark found
    MarkCount,   // marks found, but not five
    NotUpright,  // five marks, but the far pair not below their centre
    NotASheet,   // the guard: the marks' geometry is no real sheet's (guard.h)
    Distrusted,  // the guard: the sheet was found, but what the rules read on it is not
                 // what it shows (reading_guard.h)
};

// The kind's short name ("no marks", "distrusted", ...), for logs and reports.
std::string_view NameOf(ReadFailure kind);

// True for the guard's two kinds: a sheet-like frame dropped rather than missed.
bool IsGuardFailure(ReadFailure kind);

struct ReadError {
    ReadFailure kind = ReadFailure::None;
    std::string detail;  // for people: "no frame", "no marks", "3 marks, need 5", "not
                         // upright", or the guard's "guard: ..."; empty when read
    explicit operator bool() const { return kind != ReadFailure::None; }
};

struct SheetReading {
    bool read = false;                // the frame passed and the sheet was read
    ReadError error;                  // why not (kind None when read)
    std::vector<cv::Point2d> marks;   // every mark centre found, by y
    Corners corners{};                // top-left, top-right, bottom-right, bottom-left (when
                                      // read, or dropped by the guard)
    cv::Mat corrected;                // 640 x 497 RGBA sheet with the feedback dots
    std::string code;                 // form-type code
    const Layout* layout = nullptr;   // the layout the code names, or nullptr
    AnswerReading answers;            // zero counts when no layout
    std::string numberText;           // five characters, untrimmed; empty when no layout
    std::string studentNo;            // numberText without white space at either end
    double gridShift = 0;             // the largest local shift of the bubble grid the read
                                      // was registered by, sheet pixels (0: read as warped)
    SheetReview review;               // per-question fills and the questions to look at
                                      // (empty when no layout or review is off)
};

// The mark centres in `picture` (by y, its pixels) with options' search settings,
// completed as options ask; `search` keeps the search's pictures and lists.
std::vector<cv::Point2d> FindMarks(const cv::Mat& picture, const ReadOptions& options,
                                   MarkSearchBuffers& search);

// The mark centres of an RGBA frame as ReadSheet finds them: on a half-size copy first
// when options ask (coarse_marks.h), completed as they ask; `work` keeps the searches'
// pictures and lists.
std::vector<cv::Point2d> FindFrameMarks(const cv::Mat& frame, const ReadOptions& options, ReadBuffers& work);

// Finds the marks in an RGBA frame and, when five stand upright (and, with
// options.guard, the warped sheet passes the guard), reads the sheet.
SheetReading ReadSheet(const cv::Mat& rgbaFrame, const ReadOptions& options);

// The same from the mark centres already found in the frame (by y, frame pixels).
SheetReading ReadSheetFromMarks(const cv::Mat& rgbaFrame, std::vector<cv::Point2d> marks,
                                const ReadOptions& options);

// The read after a frame has passed: warp by `corners`, binarise, read the code,
// then the answers and number of the layout it names. `marks` is left empty.
SheetReading ReadSheetAt(const cv::Mat& rgbaFrame, const Corners& corners,
                         const ReadOptions& options);

// `text` without white space at either end.
std::string TrimWhiteSpace(const std::string& text);

}  // namespace zenvor::scan
