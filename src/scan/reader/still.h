#pragma once
// Reading a still photo. A live camera gets a new frame when one does not read; a
// photo does not, so when it fails the same photo is tried again along a ladder of
// mark-search settings and rescaled copies. Each rung is the whole read (marks,
// ordering, warp, guard when the options ask for it, grading); only how the marks
// are searched for changes. A reading the guard distrusts (the marks found, the sheet
// warped, what the rules read not borne out by the sheet) is read once more from the
// same marks with the sheet's light evened out (even_light.h), and the ladder ends
// there either way: its other rungs would only find the same marks another way.
#include <functional>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/read_sheet.h"

namespace zenvor::scan {

struct StillRung {
    double c1 = 100;    // lower hysteresis threshold of the mark edge detector
    double c2 = 200;    // upper hysteresis threshold
    double b = 3;       // blur kernel side before edge detection (odd)
    double scale = 1;   // the marks are searched for on a copy resized by this factor;
                        // the sheet is still warped from the photo itself
    double sharpen = 0; // unsharp-mask amount on that copy (0: none)
};

// The rungs tried after the configured settings, in order.
const std::vector<StillRung>& StillLadder();

struct StillReading {
    SheetReading reading;  // the first reading that read; otherwise the distrusted one,
                           // or the first rung's
    int rung = -1;         // which rung read it: 0 for the configured settings; -1: none
    int tries = 0;         // rungs tried
    int reduction = 1;     // ReadReducedStill: the reduction of the picture the reading's
                           // marks and corners are in pixels of
};

// The photo read with `options`, then, while it does not read and the guard has not
// distrusted a reading, with each rung of the ladder in turn (a rung equal to the
// configured settings is skipped).
StillReading ReadStill(const cv::Mat& rgbaFrame, const ReadOptions& options);

// One rung: marks searched for on `rgbaFrame` resized by rung.scale with the rung's
// settings, their centres taken back to the photo's pixels, and the photo read.
SheetReading ReadStillRung(const cv::Mat& rgbaFrame, const StillRung& rung,
                           const ReadOptions& options);

// A large photo decoded reduced (a JPEG's DCT scaling makes that nearly free). The
// marks are searched for and the sheet read on the reduced picture when the sheet
// spans enough of its pixels for the 640-pixel corrected sheet; otherwise the photo is
// decoded again, less reduced, and the sheet read on that from the marks already found,
// or, when the reduced picture gave none, searched for anew on one twice as large.
struct ReducedPhoto {
    cv::Mat rgba;        // the photo reduced by `reduction`
    int reduction = 1;   // 1, 2, 4 or 8
    // The photo decoded reduced by a smaller power of two (1: whole); empty on failure.
    std::function<cv::Mat(int reduction)> decode;
};

// Sheet pixels (the mean length of its top and bottom mark lines) that read as well as
// more would.
inline constexpr double kSheetPixelsNeeded = 480;

// `ladder` false: each picture read once with `options`, as ReadSheet does.
StillReading ReadReducedStill(const ReducedPhoto& photo, const ReadOptions& options,
                              bool ladder = true);

// The reduction, at most `reduction`, at which a sheet `span` pixels across on the
// picture reduced by `reduction` spans kSheetPixelsNeeded or more.
int ReductionForSheet(double span, int reduction);

// The mean length of the top and bottom lines of the corners.
double SheetSpan(const Corners& corners);

}  // namespace zenvor::scan
