#include "scan/reader/still.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "scan/reader/marks.h"

namespace zenvor::scan {
namespace {

bool SameSearch(const StillRung& rung, const ReadOptions& options) {
    return rung.scale == 1 && rung.sharpen == 0 && rung.c1 == options.c1 && rung.c2 == options.c2 && rung.b == options.b;
}

// A reading the guard refused is read again from the same marks with the sheet's light
// evened out: dim light and a glare's skirt take a mark under the rules' fixed contrast,
// and the guard, which sees the mark, refuses what the rules read. The guard judges the
// second reading as it did the first.
SheetReading EvenedIfRefused(const cv::Mat& rgbaFrame, SheetReading reading,
                             const ReadOptions& options) {
    if (reading.error.kind != ReadFailure::Distrusted || options.evenLight) return reading;
    ReadOptions evened = options;
    evened.evenLight = true;
    SheetReading again = ReadSheetFromMarks(rgbaFrame, reading.marks, evened);
    return again.read ? std::move(again) : std::move(reading);
}

}  // namespace

const std::vector<StillRung>& StillLadder() {
    // Measured on simulated hand-held photos whose marks the first try misses: the
    // nesting of a mark mostly breaks where blur and noise weaken or split its edge
    // lines, so lower thresholds and smaller copies (sharper, less noisy edges) come
    // first, ordered by how many photos each rescues that the earlier ones did not.
    static const std::vector<StillRung> ladder = {
        {50, 100, 3, 0.75},
        {100, 200, 3, 0.6},
        {50, 150, 3, 1},
        {50, 100, 5, 0.75},
        {50, 150, 3, 0.5},
        // Small sheets far from the camera: their marks are so few pixels that blur
        // merges the frame, ring and centre; an unsharp mask parts them again.
        {50, 100, 3, 1, 1.5},
        // Yet lower thresholds and a stronger mask for the faintest of them.
        {30, 90, 3, 1, 2.5},
        // Dim light under a shaking hand: the marks' edges are weak and noisy and
        // smeared; smaller copies average the noise away and sharpen the smear, the
        // mask or the lowest thresholds bring the weak edges back.
        {50, 100, 3, 0.6, 1.5},
        {30, 90, 3, 0.5},
    };
    return ladder;
}

SheetReading ReadStillRung(const cv::Mat& rgbaFrame, const StillRung& rung,
                           const ReadOptions& options) {
    if (rgbaFrame.empty() || (rung.scale == 1 && rung.sharpen == 0)) {
        ReadOptions search = options;
        search.c1 = rung.c1, search.c2 = rung.c2, search.b = rung.b;
        return ReadSheet(rgbaFrame, search);
    }
    // A copy so small it would have no pixels has no marks either.
    if (std::min(rgbaFrame.cols, rgbaFrame.rows) * rung.scale < 1) return ReadSheetFromMarks(rgbaFrame, {}, options);
    ReadBuffers fresh;
    ReadBuffers& work = options.buffers != nullptr ? *options.buffers : fresh;
    cv::Mat& copy = work.rescaled;
    // Halving by area averages noise away at little cost; other factors interpolate.
    cv::resize(rgbaFrame, copy, cv::Size(), rung.scale, rung.scale,
               rung.scale == 0.5 ? cv::INTER_AREA : cv::INTER_LINEAR);
    if (rung.sharpen > 0) {
        // Unsharp mask: edges that blur has spread thin stand out again.
        cv::GaussianBlur(copy, work.soft, cv::Size(), 2 * rung.scale);
        cv::addWeighted(copy, 1 + rung.sharpen, work.soft, -rung.sharpen, 0, copy);
    }
    ReadOptions search = options;
    search.c1 = rung.c1, search.c2 = rung.c2, search.b = rung.b;
    std::vector<cv::Point2d> marks = FindMarks(copy, search, work.marks);
    // Pixel centres: copy pixel x covers photo pixels from x / scale to (x + 1) / scale.
    for (cv::Point2d& m : marks) m = (m + cv::Point2d(0.5, 0.5)) / rung.scale - cv::Point2d(0.5, 0.5);
    return ReadSheetFromMarks(rgbaFrame, std::move(marks), options);
}

StillReading ReadStill(const cv::Mat& rgbaFrame, const ReadOptions& options) {
    StillReading still;
    still.reading = EvenedIfRefused(rgbaFrame, ReadSheet(rgbaFrame, options), options);
    still.tries = 1;
    if (still.reading.read) {
        still.rung = 0;
        return still;
    }
    if (rgbaFrame.empty() || still.reading.error.kind == ReadFailure::Distrusted) return still;
    const std::vector<StillRung>& ladder = StillLadder();
    for (size_t i = 0; i < ladder.size(); ++i) {
        if (SameSearch(ladder[i], options)) continue;
        ++still.tries;
        SheetReading reading =
            EvenedIfRefused(rgbaFrame, ReadStillRung(rgbaFrame, ladder[i], options), options);
        if (reading.read) {
            still.reading = std::move(reading);
            still.rung = static_cast<int>(i) + 1;
            return still;
        }
        // Marks found and the sheet warped, but what it shows is distrusted: the other
        // rungs only find the same marks another way.
        if (reading.error.kind == ReadFailure::Distrusted) {
            still.reading = std::move(reading);
            return still;
        }
    }
    return still;
}

double SheetSpan(const Corners& c) {
    return (cv::norm(c[1] - c[0]) + cv::norm(c[2] - c[3])) / 2;
}

int ReductionForSheet(double span, int reduction) {
    while (reduction > 1 && span < kSheetPixelsNeeded) {
        reduction /= 2;
        span *= 2;
    }
    return reduction;
}

namespace {

StillReading ReadOnce(const cv::Mat& rgba, const ReadOptions& options, bool ladder) {
    if (ladder) return ReadStill(rgba, options);
    StillReading still;
    still.reading = ReadSheet(rgba, options);
    still.tries = 1;
    still.rung = still.reading.read ? 0 : -1;
    return still;
}

// Reduced pixel x covers pixels x * factor to (x + 1) * factor of the larger picture.
cv::Point2d Enlarged(cv::Point2d p, double factor) {
    return (p + cv::Point2d(0.5, 0.5)) * factor - cv::Point2d(0.5, 0.5);
}

}  // namespace

StillReading ReadReducedStill(const ReducedPhoto& photo, const ReadOptions& options, bool ladder) {
    StillReading still = ReadOnce(photo.rgba, options, ladder);
    still.reduction = photo.reduction;
    if (photo.reduction <= 1 || !photo.decode) return still;
    const bool found = still.reading.marks.size() == 5 &&
                       (still.reading.read || still.reading.error.kind == ReadFailure::Distrusted);
    // No marks: a small sheet's may want twice the pixels (the ladder on the whole of a
    // large photo would cost seconds).
    const int finer = found ? ReductionForSheet(SheetSpan(still.reading.corners), photo.reduction)
                            : photo.reduction / 2;
    // Read here, with the sheet big enough; or refused by the guard for what the sheet
    // itself shows, which more pixels of it would show as well.
    if (finer == photo.reduction && (still.reading.read || found)) return still;
    const cv::Mat larger = photo.decode(finer);
    if (larger.empty()) return still;
    if (found) {
        const double factor = static_cast<double>(photo.reduction) / finer;
        std::vector<cv::Point2d> marks = still.reading.marks;
        for (cv::Point2d& m : marks) m = Enlarged(m, factor);
        StillReading again;
        again.reduction = finer;
        again.reading = ReadSheetFromMarks(larger, std::move(marks), options);
        again.tries = still.tries + 1;
        again.rung = again.reading.read ? still.rung : -1;
        if (again.reading.read || !ladder) return again;
    }
    StillReading whole = ReadOnce(larger, options, ladder);
    whole.tries += still.tries;
    whole.reduction = finer;
    return whole.reading.read ? whole : still;
}

}  // namespace zenvor::scan
