// Cost of the optical reader, single-threaded. The per-frame mark search is
// measured against a floor of only its four library calls on the same frame, in
// one run, interleaved, and reported as a ratio; the read after a frame passes
// (warp, binarisation, code, answers, number) is measured on its own.
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "interleave.h"
#include "library_floor.h"
#include "scan/reader/box_mean.h"
#include "scan/reader/canny_edges.h"
#include "scan/reader/confidence.h"
#include "scan/reader/darkness.h"
#include "scan/reader/guard.h"
#include "scan/reader/mark_completion.h"
#include "scan/reader/marks.h"
#include "scan/reader/read_sheet.h"
#include "scan/reader/readers.h"
#include "scan/reader/reading_guard.h"
#include "scan/reader/registration.h"
#include "scan/reader/rgba_passes.h"

namespace {

using namespace zenvor::scan;

const cv::Scalar kPaper(200, 200, 200, 255), kInk(30, 30, 30, 255);

void FillSquare(cv::Mat& m, cv::Point2d c, double half, const cv::Scalar& colour) {
    cv::rectangle(m, cv::Point(cvRound(c.x - half), cvRound(c.y - half)),
                  cv::Point(cvRound(c.x + half), cvRound(c.y + half)), colour, cv::FILLED);
}

void Mark(cv::Mat& m, cv::Point2d c, double k) {
    FillSquare(m, c, 12 * k, kInk);
    FillSquare(m, c, 8 * k, kPaper);
    FillSquare(m, c, 4 * k, kInk);
}

// A filled 20-question sheet, slanted a little, filling most of a frame of `size`.
cv::Mat SheetFrame(cv::Size size) {
    const double margin = size.height * 0.08;
    const double k = std::min((size.width - 2 * margin) / kSheetWidth,
                              (size.height - 2 * margin) / kWarpHeight);
    const cv::Point2d origin((size.width - kSheetWidth * k) / 2, (size.height - kWarpHeight * k) / 2);
    auto at = [&](double x, double y) { return origin + cv::Point2d(x * k, y * k); };
    cv::Mat frame(size, CV_8UC4, kPaper);
    for (auto c : {at(0, 0), at(kSheetWidth, 0), at(kSheetWidth, kWarpHeight), at(0, kWarpHeight),
                   at(320, 60)})
        Mark(frame, c, k);
    const Layout& layout = kLayouts[0];
    for (int q = 0; q < layout.capacity; ++q)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint p = BubbleCentre(layout, q, j);
            cv::circle(frame, at(p.x, p.y), cvRound(13 * k), kInk, j == q % 5 ? cv::FILLED : 1,
                       cv::LINE_AA);
        }
    for (int i = 0; i < 5; ++i)
        for (int d = 0; d < 10; ++d) {
            const PixelPoint p = DigitCentre(layout, i, d);
            cv::circle(frame, at(p.x, p.y), cvRound(13 * k), kInk, d == i + 1 ? cv::FILLED : 1,
                       cv::LINE_AA);
        }
    const float w = size.width, h = size.height, s = size.height * 0.03f;
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Point2f to[4] = {{s, s / 2}, {w - s / 3, s}, {w - s, h - s / 2}, {s / 2, h - s}};
    cv::Mat slanted;
    cv::warpPerspective(frame, slanted, cv::getPerspectiveTransform(from, to), size,
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, kPaper);
    return slanted;
}

const cv::Size kSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};

// The fixture's corners as the reader orders them; the benchmark skipped without them.
std::optional<Corners> FixtureCorners(benchmark::State& state, const cv::Mat& frame) {
    auto corners = ArrangeNestedSquarePointsInClockWiseOrder(FindNestedSquares(frame, 100, 200, 3), ScanDirection::Portrait);
    if (!corners) state.SkipWithError("fixture: need 5 marks");
    return corners;
}

std::string SizeLabel(const cv::Mat& frame) {
    return std::to_string(frame.cols) + "x" + std::to_string(frame.rows);
}

// Per camera frame: the mark search against its four library calls.
void BM_FindNestedSquares(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat frame = SheetFrame(kSizes[state.range(0)]);
    if (FindNestedSquares(frame, 100, 200, 3).size() != 5) {
        state.SkipWithError("fixture: need 5 marks");
        return;
    }
    zenvor::bench::Interleave(
        state, [&] { benchmark::DoNotOptimize(zenvor::bench::MarkSearchCalls(frame)); },
        [&] { benchmark::DoNotOptimize(FindNestedSquares(frame, 100, 200, 3)); });
    state.SetLabel(SizeLabel(frame));
}
BENCHMARK(BM_FindNestedSquares)->DenseRange(0, 2)->ArgName("size")->Unit(benchmark::kMillisecond);

// The mark search's edge map against cv::Canny, which it gives bit for bit: on the
// blurred half-size copy of a 720p frame (window 0) and on a window of a mark's size
// around its top-left mark (window 1), as the search on the frame confirms each mark.
void BM_CannyEdges(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat frame = SheetFrame(kSizes[1]);
    cv::Mat grey, half, picture;
    cv::cvtColor(frame, grey, cv::COLOR_RGBA2GRAY);
    cv::resize(grey, half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_AREA);
    const std::vector<cv::Point2d> marks = FindNestedSquares(half, 100, 200, 3);
    if (marks.size() != 5) {
        state.SkipWithError("fixture: need 5 marks");
        return;
    }
    const cv::Point corner(cvRound(marks[0].x * 2), cvRound(marks[0].y * 2));
    const cv::Mat source = state.range(0) == 0 ? half : grey(cv::Rect(corner - cv::Point(40, 40), cv::Size(81, 81)) &
                                                            cv::Rect(0, 0, grey.cols, grey.rows));
    cv::GaussianBlur(source, picture, cv::Size(3, 3), 3);
    cv::Mat library, ours;
    CannyBuffers buffers;
    zenvor::bench::Interleave(
        state, [&] { cv::Canny(picture, library, 100, 200); }, [&] { CannyEdges(picture, ours, 100, 200, &buffers); });
    if (cv::countNonZero(library != ours) != 0) state.SkipWithError("the edges differ from the library's");
    state.SetLabel(SizeLabel(picture) + " CannyEdges / cv::Canny");
}
BENCHMARK(BM_CannyEdges)->DenseRange(0, 1)->ArgName("window")->Unit(benchmark::kMicrosecond);

// Once a frame has passed: warp, binarise, code, answers, number, against the
// library calls of warp and binarisation alone.
void BM_ReadSheetAt(benchmark::State& state) {
    cv::setNumThreads(static_cast<int>(state.range(1)));  // 1, or -1 for OpenCV's default
    const cv::Mat frame = SheetFrame(kSizes[state.range(0)]);
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(
        FindNestedSquares(frame, 100, 200, 3), ScanDirection::Portrait);
    ReadOptions options;
    options.key = "ABCDEABCDEABCDEABCDE";
    options.type = 4;
    if (!corners || ReadSheetAt(frame, *corners, options).answers.dogru != 20) {
        state.SkipWithError("fixture not read");
        return;
    }
    zenvor::bench::Interleave(
        state, [&] { benchmark::DoNotOptimize(zenvor::bench::ReadCalls(frame, *corners)); },
        [&] { benchmark::DoNotOptimize(ReadSheetAt(frame, *corners, options).answers.dogru); });
    state.SetLabel(SizeLabel(frame) + (state.range(1) == 1 ? " 1 thread" : " default threads"));
    cv::setNumThreads(1);
}
BENCHMARK(BM_ReadSheetAt)
    ->ArgsProduct({{0, 1, 2}, {1, -1}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond);

// What the local registration of the grid and the reading from darkness add to a read:
// the read with both against the same read without them, and the registration alone
// (all three layouts' grids matched) against the warp and binarisation floor.
void BM_LocalStages(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat frame = SheetFrame(kSizes[state.range(0)]);
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(
        FindNestedSquares(frame, 100, 200, 3), ScanDirection::Portrait);
    ReadOptions with;
    with.key = "ABCDEABCDEABCDEABCDE";
    ReadOptions without = with;
    without.registerGrid = false;
    without.fromDarkness = false;
    if (!corners || ReadSheetAt(frame, *corners, with).answers.dogru != 20) {
        state.SkipWithError("fixture not read");
        return;
    }
    if (state.range(1) == 0) {
        zenvor::bench::Interleave(
            state, [&] { benchmark::DoNotOptimize(ReadSheetAt(frame, *corners, without).answers.dogru); },
            [&] { benchmark::DoNotOptimize(ReadSheetAt(frame, *corners, with).answers.dogru); });
        state.SetLabel(SizeLabel(frame) + " read with both / without");
    } else {
        const cv::Mat corrected = TransformRawMatrix(frame, *corners);
        RegistrationBuffers buffers;  // kept across sheets, as the reading keeps them
        zenvor::bench::Interleave(
            state, [&] { benchmark::DoNotOptimize(zenvor::bench::ReadCalls(frame, *corners)); },
            [&] { benchmark::DoNotOptimize(RegisterBestGrid(corrected, kLayouts[0], &buffers).registration.fit); });
        state.SetLabel(SizeLabel(frame) + " registration / warp and binarisation");
    }
}
BENCHMARK(BM_LocalStages)
    ->ArgsProduct({{1}, {0, 1}})
    ->ArgNames({"size", "registration"})
    ->Unit(benchmark::kMillisecond);

// The box mean of the registration's evidence map against the library's box filter it
// stands in for, on a 640 x 497 sheet's green channel: the paper's 31 x 31 box (reflected
// border) and the 21 x 21 spreading box (zero border).
void BM_BoxMean(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat frame = SheetFrame(kSizes[1]);
    const std::optional<Corners> corners = FixtureCorners(state, frame);
    if (!corners) return;
    cv::Mat green, theirs, ours;
    cv::extractChannel(TransformRawMatrix(frame, *corners), green, 1);
    const int side = state.range(0) == 0 ? 31 : 21;
    const BoxBorder border = state.range(0) == 0 ? BoxBorder::Reflect101 : BoxBorder::Zero;
    const int cvBorder = border == BoxBorder::Zero ? cv::BORDER_CONSTANT : cv::BORDER_REFLECT_101;
    zenvor::bench::Interleave(
        state, [&] { cv::blur(green, theirs, cv::Size(side, side), cv::Point(-1, -1), cvBorder); },
        [&] { BoxMean(green, ours, side, border); });
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side) + " box mean / cv::blur");
}
BENCHMARK(BM_BoxMean)->DenseRange(0, 1)->ArgName("paper0_spread1")->Unit(benchmark::kMillisecond);

// A frame whose bottom-right mark has its light ring filled in, so that the search finds
// four marks: the search with the marks completed against the search alone.
void BM_CompleteMarks(benchmark::State& state) {
    cv::setNumThreads(1);
    cv::Mat frame = SheetFrame(kSizes[state.range(0)]);
    const std::optional<Corners> corners = FixtureCorners(state, frame);
    if (!corners) return;
    FillSquare(frame, (*corners)[2], 8 * cv::norm((*corners)[1] - (*corners)[0]) / kSheetWidth, kInk);
    MarkSearchBuffers search;
    const std::vector<cv::Point2d> found = FindNestedSquares(frame, 100, 200, 3, &search);
    if (found.size() != 4 || CompleteMarks(found, search).size() != 5) {
        state.SkipWithError("fixture: need 4 marks found and 5 completed");
        return;
    }
    zenvor::bench::Interleave(
        state, [&] { benchmark::DoNotOptimize(FindNestedSquares(frame, 100, 200, 3, &search)); },
        [&] { benchmark::DoNotOptimize(CompleteMarks(FindNestedSquares(frame, 100, 200, 3, &search), search)); });
    state.SetLabel(SizeLabel(frame) + " search and completion / search");
}
BENCHMARK(BM_CompleteMarks)->DenseRange(0, 2)->ArgName("size")->Unit(benchmark::kMillisecond);

// The reading's judgement of a sheet: the guard's look at the frame's corner marks, the
// code's dark cells, the darkness reading of answers and number, the guard's second half
// and the review, against copying the sheet once (a pass over its pixels, the least any
// whole-sheet step costs).
void BM_JudgeSheet(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat frame = SheetFrame(kSizes[state.range(0)]);
    const std::vector<cv::Point2d> marks = FindNestedSquares(frame, 100, 200, 3);
    const auto corners = ArrangeNestedSquarePointsInClockWiseOrder(marks, ScanDirection::Portrait);
    if (!corners || SheetGuardRejectsFrame(marks, *corners, frame)) {
        state.SkipWithError("fixture: need 5 marks the guard takes");
        return;
    }
    const cv::Mat clean = TransformRawMatrix(frame, *corners);
    cv::Mat marked = clean.clone(), dots = clean.clone(), copy;
    vThres2(marked);
    const std::string code = ReadFormCode(marked, dots);
    const Layout* layout = LayoutForCode(code);
    if (layout == nullptr) {
        state.SkipWithError("fixture: form code not read");
        return;
    }
    const std::string answers(layout->capacity, 'A');
    zenvor::bench::Interleave(
        state, [&] { clean.copyTo(copy); },
        [&] {
            benchmark::DoNotOptimize(SheetGuardRejectsFrame(marks, *corners, frame));
            benchmark::DoNotOptimize(CodeWithDarkCells(code, clean));
            const DarknessReading dark =
                ReadByDarkness(*layout, clean, PaintedMarks(*layout, marked, layout->capacity));
            const NumberDarkness number = MeasureNumber(*layout, clean);
            const NumberMarks digits = NumberByDarkness(*layout, number, marked, dark.line);
            benchmark::DoNotOptimize(
                JudgeReading(layout, code, clean, marked, &dark.marks, &dark.levels, &digits, &number.levels));
            benchmark::DoNotOptimize(NumberColumnsInDoubt(*layout, number, marked, dark.line));
            benchmark::DoNotOptimize(ReviewAnswers(*layout, clean, answers, {}, nullptr, &dark.levels));
        });
    state.SetLabel(SizeLabel(frame) + " judgement / a copy of the sheet");
}
BENCHMARK(BM_JudgeSheet)->Arg(1)->ArgName("size")->Unit(benchmark::kMillisecond);

// The guard's whole-sheet passes (rgba_passes.h) against the library chains they replace,
// on a binarised 720p sheet: the brightest channel's maximum (range 0) and the painted
// mask (range 1).
void BM_SheetPasses(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat frame = SheetFrame(kSizes[1]);
    const std::optional<Corners> corners = FixtureCorners(state, frame);
    if (!corners) return;
    cv::Mat sheet = TransformRawMatrix(frame, *corners);
    vThres2(sheet);
    std::vector<cv::Mat> planes;
    cv::Mat out;
    const auto library = [&] {
        cv::split(sheet, planes);
        if (state.range(0) == 0) {
            cv::max(planes[0], planes[1], out);
            cv::max(out, planes[2], out);
            double brightest = 0;
            cv::minMaxLoc(out, nullptr, &brightest);
            benchmark::DoNotOptimize(brightest);
        } else {
            cv::bitwise_and(planes[1], planes[2], out);
            cv::compare(out, 255, out, cv::CMP_EQ);
        }
    };
    zenvor::bench::Interleave(state, library, [&] {
        if (state.range(0) == 0) benchmark::DoNotOptimize(BrightestOf(sheet));
        else benchmark::DoNotOptimize(PaintedMask(sheet).data);
    });
    state.SetLabel(state.range(0) == 0 ? "brightest / library chain" : "painted mask / library chain");
}
BENCHMARK(BM_SheetPasses)->DenseRange(0, 1)->ArgName("pass")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
