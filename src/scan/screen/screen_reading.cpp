/*
 * Builds one set of read options from the screen's settings and reads each frame with it.
 * FindMarks comes first; its marks go to Read, which hands the reading to the agreement and
 * returns a sheet only when that yields one.
 */
#include "scan/screen/screen_reading.h"

#include "scan/reader/read_sheet.h"

namespace zenvor::scan {

ReadOptions ScreenReadOptions(const ScreenReadingOptions& options) {
    ReadOptions read;
    read.c1 = options.c1, read.c2 = options.c2, read.b = options.b;
    read.key = options.key;
    read.type = options.type;
    read.readAllWithoutKey = true;  // without a test every question is read, nothing graded
    read.guard = options.guard;
    read.whiteIsPaper = options.guard;
    read.review.enabled = options.guard;
    return read;
}

// Members initialise in declaration order: options_ must come first, because read_ and agreement_
// are built from it after the parameter has been moved away.
ScreenReading::ScreenReading(ScreenReadingOptions options)
    : options_(std::move(options)),
      read_(ScreenReadOptions(options_)),
      agreement_(options_.guard ? options_.agreement : AgreementOptions{1, 1}) {
    read_.buffers = &buffers_;
}

std::vector<cv::Point2d> ScreenReading::FindMarks(const cv::Mat& rgbaFrame) {
    // As ReadSheet searches: on a half-size copy first, completed with the guard.
    return FindFrameMarks(rgbaFrame, read_, buffers_);
}

std::optional<SheetReading> ScreenReading::Read(const cv::Mat& rgbaFrame,
                                                std::vector<cv::Point2d> marks) {
    last_ = ReadSheetFromMarks(rgbaFrame, std::move(marks), read_);
    SheetReading copy = last_;
    return agreement_.add(std::move(copy));
}

}  // namespace zenvor::scan
