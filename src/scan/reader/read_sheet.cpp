#include "scan/reader/read_sheet.h"

#include <string_view>

#include "scan/reader/even_light.h"
#include "scan/reader/guard.h"
#include "scan/reader/reading_guard.h"

namespace zenvor::scan {

std::string TrimWhiteSpace(const std::string& text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

std::string_view NameOf(ReadFailure kind) {
    switch (kind) {
        case ReadFailure::None: return "read";
        case ReadFailure::NoFrame: return "no frame";
        case ReadFailure::NoMarks: return "no marks";
        case ReadFailure::MarkCount: return "mark count";
        case ReadFailure::NotUpright: return "not upright";
        case ReadFailure::NotASheet: return "not a sheet";
        case ReadFailure::Distrusted: return "distrusted";
    }
    return "unknown";
}

bool IsGuardFailure(ReadFailure kind) {
    return kind == ReadFailure::NotASheet || kind == ReadFailure::Distrusted;
}

namespace {

// Binarise, read the code, then the answers and number of the layout it names.
SheetReading ReadCorrected(cv::Mat corrected, const Corners& corners, const ReadOptions& options) {
    SheetReading r;
    r.corners = corners;
    r.corrected = std::move(corrected);
    ReadBuffers fresh;
    ReadBuffers& work = options.buffers != nullptr ? *options.buffers : fresh;
    // The guard and the review look at the sheet as the camera gave it, before the dots.
    cv::Mat clean;
    if (options.guard || options.review.enabled) {
        r.corrected.copyTo(work.clean);
        clean = work.clean;
    }
    cv::Mat& marked = work.marked;
    r.corrected.copyTo(marked);
    if (options.evenLight) EvenLight(marked);
    if (options.whiteIsPaper) cv::min(marked, cv::Scalar::all(254), marked);
    vThres2(marked);
    r.code = ReadFormCode(marked, r.corrected);
    r.layout = LayoutForCode(r.code);
    if (options.guard) {
        if (auto rejected = ReadingGuardRejects(r.layout, r.code, clean, marked)) {
            SheetReading dropped;
            dropped.error = {ReadFailure::Distrusted, std::move(*rejected)};
            dropped.corners = corners;
            return dropped;
        }
    }
    r.answers.graded = !(options.key.empty() && options.readAllWithoutKey);
    if (r.layout != nullptr) {
        r.answers = options.key.empty() && options.readAllWithoutKey
                        ? ReadAnswersUngraded(*r.layout, marked, r.corrected)
                        : ReadAnswers(*r.layout, marked, r.corrected, options.key, options.type);
        if (options.review.enabled)
            r.review = ReviewAnswers(*r.layout, clean, r.answers.answers, options.review);
        r.numberText = ReadStudentNumber(*r.layout, marked, r.corrected);
        r.studentNo = TrimWhiteSpace(r.numberText);
    }
    r.read = true;
    return r;
}

}  // namespace

SheetReading ReadSheetAt(const cv::Mat& rgbaFrame, const Corners& corners,
                         const ReadOptions& options) {
    return ReadCorrected(TransformRawMatrix(rgbaFrame, corners), corners, options);
}

SheetReading ReadSheet(const cv::Mat& rgbaFrame, const ReadOptions& options) {
    std::vector<cv::Point2d> marks;
    if (!rgbaFrame.empty())
        marks = FindNestedSquares(rgbaFrame, options.c1, options.c2, options.b,
                                  options.buffers != nullptr ? &options.buffers->marks : nullptr);
    return ReadSheetFromMarks(rgbaFrame, std::move(marks), options);
}

SheetReading ReadSheetFromMarks(const cv::Mat& rgbaFrame, std::vector<cv::Point2d> marks,
                                const ReadOptions& options) {
    SheetReading r;
    if (rgbaFrame.empty()) {
        r.error = {ReadFailure::NoFrame, "no frame"};
        return r;
    }
    r.marks = std::move(marks);
    if (r.marks.empty()) {
        r.error = {ReadFailure::NoMarks, "no marks"};
        return r;
    }
    if (r.marks.size() != 5) {
        r.error = {ReadFailure::MarkCount, std::to_string(r.marks.size()) + " marks, need 5"};
        return r;
    }
    std::optional<Corners> corners = CheckNestedSquaresPositions(
        ArrangeNestedSquarePointsInClockWiseOrder(r.marks, ScanDirection::Portrait),
        rgbaFrame.cols, rgbaFrame.rows, ScanDirection::FreeLandscape);
    std::optional<std::string> rejected;
    if (options.guard) {
        rejected = corners ? SheetGuardRejectsFrame(r.marks, *corners, rgbaFrame) : std::nullopt;
        // Strong perspective swaps the distance ranks the rules order the marks by: the
        // same five marks ordered as a sheet in perspective has them, when that passes.
        if (!corners || rejected) {
            const std::optional<Corners> seen = OrderMarksInPerspective(r.marks);
            if (seen && seen != corners && !SheetGuardRejectsFrame(r.marks, *seen, rgbaFrame)) {
                corners = seen;
                rejected.reset();
            }
        }
    }
    if (!corners) {
        r.error = {ReadFailure::NotUpright, "not upright"};
        return r;
    }
    if (rejected) {
        r.error = {ReadFailure::NotASheet, std::move(*rejected)};
        r.corners = *corners;
        return r;
    }
    cv::Mat corrected = TransformRawMatrix(rgbaFrame, *corners);
    SheetReading sheet = ReadCorrected(std::move(corrected), *corners, options);
    sheet.marks = std::move(r.marks);
    return sheet;
}

}  // namespace zenvor::scan
