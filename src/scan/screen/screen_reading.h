#pragma once
// How the scanning screen reads a camera frame: through the library's reading
// (ReadSheetFromMarks), the one zenvor-scan grades with, so that the frames compared
// for agreement are read exactly as the grade shown. In its default mode a frame
// passes the misread guard (both halves), pure white is taken for paper, the review
// list is made, and a sheet is taken once enough nearby frames read it alike; with
// the guard off the first frame the rules read is taken, as the rules read it.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "scan/reader/agreement.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::scan {

struct ScreenReadingOptions {
    bool guard = true;           // the misread guard, white as paper, review, agreement
    AgreementOptions agreement;  // with the guard: readings that must agree (2 within 10)
    std::string key;             // the test's answer key; empty: every question read ungraded
    int type = 0;                // wrong answers that cancel one correct answer
    double c1 = 100, c2 = 200, b = 3;  // the mark search's thresholds and blur (marks.h)
};

// The ReadOptions the screen reads every frame with.
ReadOptions ScreenReadOptions(const ScreenReadingOptions& options);

class ScreenReading {
public:
    explicit ScreenReading(ScreenReadingOptions options);
    ScreenReading(const ScreenReading&) = delete;  // its read options point at its buffers
    ScreenReading& operator=(const ScreenReading&) = delete;

    // The marks of an RGBA frame, searched with this reading's buffers.
    std::vector<cv::Point2d> FindMarks(const cv::Mat& rgbaFrame);
    // The frame read from its marks; the agreed reading once the sheet is taken,
    // nothing before. `last()` keeps this frame's reading either way.
    std::optional<SheetReading> Read(const cv::Mat& rgbaFrame, std::vector<cv::Point2d> marks);
    const SheetReading& last() const { return last_; }

private:
    ScreenReadingOptions options_;
    ReadOptions read_;
    ReadBuffers buffers_;
    FrameAgreement agreement_;
    SheetReading last_;
};

}  // namespace zenvor::scan
