#include "scan/reader/read_sheet.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "scan/reader/darkness.h"
#include "scan/reader/even_light.h"
#include "scan/reader/lower_white.h"
#include "scan/reader/guard.h"
#include "scan/reader/mark_completion.h"
#include "scan/reader/reading_guard.h"
#include "scan/reader/registration.h"
#include "scan/reader/sampling.h"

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

// The corrected sheet made ready for the readers: a copy as the camera gave it (for the
// guard and the review), the binarised copy and the code read from it, its dots drawn.
struct Prepared {
    cv::Mat corrected;
    cv::Mat clean;
    cv::Mat marked;
    std::string code;
    const Layout* layout = nullptr;
};

// Code cells read empty whose ink the sheet still shows (reading_guard.h) are read
// filled, when the code then names a layout; their dots turn to a filled cell's colour.
void TakeDarkCells(Prepared& p) {
    const std::string dark = CodeWithDarkCells(p.code, p.clean);
    if (dark == p.code || LayoutForCode(dark) == nullptr) return;
    for (size_t i = 0; i < dark.size() && i < kCodeCells.size(); ++i)
        if (dark[i] != p.code[i])
            detail::DrawDot(p.corrected, {kCodeCells[i][0], kCodeCells[i][1]}, cv::Scalar(0, 0, 255, 255), 6);
    p.code = dark;
}

// The sheet as warped into `clean`, and the copy the rules binarise into `marked`, its
// light evened and white lowered to 254 as the options ask: the common case, white
// lowered on a sheet as lit, in one pass over the sheet.
void TakeCopies(const cv::Mat& corrected, const ReadOptions& options, cv::Mat& clean, cv::Mat& marked) {
    if (options.whiteIsPaper && !options.evenLight) {
        CopyAndLowerWhite(corrected, clean, marked);
        return;
    }
    corrected.copyTo(clean);
    corrected.copyTo(marked);
    if (options.evenLight) EvenLight(marked);
    if (options.whiteIsPaper) cv::min(marked, cv::Scalar::all(254), marked);
}

Prepared Prepare(cv::Mat corrected, const ReadOptions& options, ReadBuffers& work) {
    Prepared p;
    p.corrected = std::move(corrected);
    TakeCopies(p.corrected, options, work.clean, work.marked);
    p.clean = work.clean;
    p.marked = work.marked;
    vThres2(p.marked, work.binary);
    p.code = ReadFormCode(p.marked, p.corrected);
    if (options.fromDarkness) TakeDarkCells(p);
    p.layout = LayoutForCode(p.code);
    return p;
}

// A bent sheet moves its bubbles off the corners' grid, and may lift the code cells off
// the picture's top edge: the layout whose grid lies best on the sheet is registered, the
// sheet warped again through it and its code read again. The layout read by the code
// stands unless the code read again names the grid's layout.
Prepared Registered(Prepared p, const cv::Mat& frame, const Corners& corners,
                    const ReadOptions& options, ReadBuffers& work, double& gridShift) {
    if (!options.registerGrid || frame.empty() || p.layout == nullptr) return p;
    const BestGrid best = RegisterBestGrid(p.clean, *p.layout, &work.registration);
    if (best.layout == nullptr || !best.registration.moved) return p;
    // The sheet as first warped stays in the caller's buffers until the new one is taken.
    ReadBuffers registered;
    Prepared again = Prepare(WarpThroughField(frame, corners, best.registration.field), options, registered);
    if (again.layout != best.layout) {
        if (best.layout == p.layout) return p;
        // The code names another layout than the grid: the grid's own registration, if any,
        // did not mend it; the code's layout registered on its own is tried as before.
        const GridRegistration own = RegisterGrid(*p.layout, p.clean, &work.registration.read);
        if (!own.moved) return p;
        again = Prepare(WarpThroughField(frame, corners, own.field), options, registered);
        if (again.layout != p.layout) return p;
        gridShift = own.largest;
        return again;
    }
    gridShift = best.registration.largest;
    return again;
}

void AddOnce(std::vector<int>& list, int number) {
    if (std::find(list.begin(), list.end(), number) == list.end()) list.push_back(number);
    std::sort(list.begin(), list.end());
}

// Questions the darkness reading flagged join the review list (those read, once each).
void FlagQuestions(SheetReview& review, const std::vector<int>& flagged) {
    for (int number : flagged) {
        if (number > static_cast<int>(review.questions.size())) continue;
        QuestionConfidence& q = review.questions[number - 1];
        q.confidence = 0;
        if (!q.review) q.review = true, review.review.push_back(number);
    }
    std::sort(review.review.begin(), review.review.end());
}

// The student number read from darkness as the answers are, but in the columns a glare
// lies over, whose skirt of light passes for pencil: those keep the rules' reading (and
// are on the review list).
NumberMarks DecidedNumber(const Layout& layout, const cv::Mat& marked, NumberMarks digits,
                          const std::vector<int>& glared) {
    for (int column : glared)
        for (int d = 0; d < 10 && column >= 1 && column <= static_cast<int>(digits.size()); ++d) {
            const PixelPoint c = DigitCentre(layout, column - 1, d);
            digits[column - 1][d] = IsBubbleMarked(marked, c.x, c.y);
        }
    return digits;
}

// Binarise, read the code, then the answers and number of the layout it names.
SheetReading ReadCorrected(const cv::Mat& frame, cv::Mat corrected, const Corners& corners,
                           const ReadOptions& options) {
    SheetReading r;
    r.corners = corners;
    ReadBuffers fresh;
    ReadBuffers& work = options.buffers != nullptr ? *options.buffers : fresh;
    Prepared p = Registered(Prepare(std::move(corrected), options, work), frame, corners, options, work, r.gridShift);
    r.corrected = std::move(p.corrected);
    const cv::Mat& clean = p.clean;
    const cv::Mat& marked = p.marked;
    r.code = std::move(p.code);
    r.layout = p.layout;
    // In default mode the answers are read from darkness, the rules' blobs one witness of it.
    std::optional<DarknessReading> dark;
    std::optional<NumberDarkness> number;
    NumberMarks digits;
    if (r.layout != nullptr && options.fromDarkness) {
        dark = ReadByDarkness(*r.layout, clean, PaintedMarks(*r.layout, marked, r.layout->capacity), options.darkness);
        number = MeasureNumber(*r.layout, clean);
        digits = NumberByDarkness(*r.layout, *number, marked, dark->line, options.darkness);
    }
    WashedOut washed;
    if (options.guard) {
        ReadingVerdict verdict = JudgeReading(r.layout, r.code, clean, marked, dark ? &dark->marks : nullptr,
                                              dark ? &dark->levels : nullptr, dark ? &digits : nullptr,
                                              number ? &number->levels : nullptr);
        if (verdict.refusal) {
            SheetReading dropped;
            dropped.error = {ReadFailure::Distrusted, std::move(*verdict.refusal)};
            dropped.corners = corners;
            return dropped;
        }
        washed = std::move(verdict.washed);
    }
    // The darkness' decision is painted over the rules' blobs in place, once everything
    // that weighs the blobs themselves has read them.
    std::vector<int> numberDoubt;
    cv::Mat decided = marked;
    if (dark) {
        if (options.review.enabled)
            numberDoubt = NumberColumnsInDoubt(*r.layout, *number, marked, dark->line, options.darkness);
        const NumberMarks decidedNumber = DecidedNumber(*r.layout, marked, std::move(digits), washed.columns);
        PaintDecision(decided, *r.layout, dark->marks);
        PaintNumberDecision(decided, *r.layout, decidedNumber);
    }
    r.answers.graded = !(options.key.empty() && options.readAllWithoutKey);
    if (r.layout != nullptr) {
        r.answers = options.key.empty() && options.readAllWithoutKey
                        ? ReadAnswersUngraded(*r.layout, decided, r.corrected)
                        : ReadAnswers(*r.layout, decided, r.corrected, options.key, options.type);
        if (options.review.enabled) {
            r.review = ReviewAnswers(*r.layout, clean, r.answers.answers, options.review, nullptr,
                                     dark ? &dark->levels : nullptr);
            if (dark) FlagQuestions(r.review, dark->flagged);
            FlagQuestions(r.review, washed.questions);
            r.review.numberReview = std::move(numberDoubt);
            for (int column : washed.columns) AddOnce(r.review.numberReview, column);
            r.review.codeReview = washed.cells;
        }
        r.numberText = ReadStudentNumber(*r.layout, decided, r.corrected);
        r.studentNo = TrimWhiteSpace(r.numberText);
    }
    r.read = true;
    return r;
}

}  // namespace

SheetReading ReadSheetAt(const cv::Mat& rgbaFrame, const Corners& corners,
                         const ReadOptions& options) {
    return ReadCorrected(rgbaFrame, TransformRawMatrix(rgbaFrame, corners), corners, options);
}

std::vector<cv::Point2d> FindMarks(const cv::Mat& picture, const ReadOptions& options, MarkSearchBuffers& search) {
    std::vector<cv::Point2d> marks = FindNestedSquares(picture, options.c1, options.c2, options.b, &search);
    if (options.guard && options.completeMarks) marks = CompleteMarks(marks, search);
    return marks;
}

std::vector<cv::Point2d> FindFrameMarks(const cv::Mat& frame, const ReadOptions& options, ReadBuffers& work) {
    if (!options.coarseFirst) return FindMarks(frame, options, work.marks);
    const bool complete = options.guard && options.completeMarks;
    FoundMarks found = FindMarksCoarseFirst(frame, options.c1, options.c2, options.b, &work.coarse);
    if (found.fromCopy && (!complete || MarksMakeASheet(found.centres))) return std::move(found.centres);
    // Five seen on the copy that make no sheet are searched for whole, to be completed.
    if (found.fromCopy) return FindMarks(work.coarse.grey, options, work.coarse.whole);
    // The copy's search failed and the whole frame was searched: completed from that search.
    return complete ? CompleteMarks(found.centres, work.coarse.whole) : std::move(found.centres);
}

SheetReading ReadSheet(const cv::Mat& rgbaFrame, const ReadOptions& options) {
    std::vector<cv::Point2d> marks;
    if (!rgbaFrame.empty()) {
        ReadBuffers fresh;
        marks = FindFrameMarks(rgbaFrame, options, options.buffers != nullptr ? *options.buffers : fresh);
    }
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
    SheetReading sheet = ReadCorrected(rgbaFrame, std::move(corrected), *corners, options);
    sheet.marks = std::move(r.marks);
    return sheet;
}

}  // namespace zenvor::scan
