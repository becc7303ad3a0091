// Cost of the sheet's binarisation (vThres2), single-threaded, against the OpenCV calls
// it was made of, in one run, interleaved, as a ratio: the whole of it, and each step
// that has a primitive of its own (grey and blur, mean threshold, erosion) against the
// call it replaces. Both sides give the same pixels (tests/reader/binarise_steps_test).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "interleave.h"
#include "scan/reader/blurred_grey.h"
#include "scan/reader/layout.h"
#include "scan/reader/mean_threshold.h"
#include "scan/reader/readers.h"
#include "scan/reader/square_erode.h"

namespace {

using namespace zenvor::scan;

// A corrected sheet as a photo gives it: uneven paper, rings, filled bubbles, text.
cv::Mat Sheet() {
    cv::Mat sheet(kSheetHeight, kSheetWidth, CV_8UC4);
    for (int y = 0; y < sheet.rows; ++y)
        for (int x = 0; x < sheet.cols; ++x)
            sheet.at<cv::Vec4b>(y, x) = cv::Vec4b(170 + x / 16, 175 + y / 20, 160 + (x + y) / 30, 255);
    cv::Mat noise(sheet.size(), CV_8UC4);
    cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 6);
    cv::add(sheet, noise, sheet);
    const Layout& layout = kLayouts[0];
    for (int q = 0; q < layout.capacity; ++q)
        for (int j = 0; j < 5; ++j) {
            const PixelPoint p = BubbleCentre(layout, q, j);
            cv::circle(sheet, {p.x, p.y}, 9, cv::Scalar(40, 40, 60, 255), j == q % 5 ? cv::FILLED : 1, cv::LINE_AA);
        }
    for (int i = 0; i < 5; ++i)
        for (int d = 0; d < 10; ++d) {
            const PixelPoint p = DigitCentre(layout, i, d);
            cv::circle(sheet, {p.x, p.y}, 9, cv::Scalar(40, 40, 60, 255), d == i + 1 ? cv::FILLED : 1, cv::LINE_AA);
        }
    cv::putText(sheet, "NAME ............ CLASS ....", {40, 30}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(30, 30, 30, 255));
    return sheet;
}

void OpenCvBinarisation(cv::Mat& rgba, cv::Mat& work) {
    cv::cvtColor(rgba, work, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(work, work, cv::Size(5, 5), 0, 0);
    cv::adaptiveThreshold(work, work, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 61, 20);
    cv::erode(work, work, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    std::vector<std::vector<cv::Point>> contours, kept;
    cv::findContours(work, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (auto& c : contours)
        if (cv::boundingRect(c).width > 10 && cv::boundingRect(c).height > 10) kept.push_back(c);
    if (!kept.empty()) cv::drawContours(rgba, kept, -1, cv::Scalar(0, 255, 255, 255), cv::FILLED);
}

// The whole binarisation of a fresh copy of the sheet, as the reader runs it.
void BM_vThres2(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat sheet = Sheet();
    cv::Mat copy, work;
    zenvor::bench::Interleave(
        state, [&] { sheet.copyTo(copy), OpenCvBinarisation(copy, work); },
        [&] { sheet.copyTo(copy), vThres2(copy, work); });
    state.SetLabel("vThres2 / OpenCV's calls");
}
BENCHMARK(BM_vThres2)->Unit(benchmark::kMillisecond);

// Each primitive against the call it replaces.
void BM_Steps(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat sheet = Sheet();
    cv::Mat grey, blurred, binary, scratch;
    cv::cvtColor(sheet, grey, cv::COLOR_RGBA2GRAY);
    cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0, 0);
    cv::adaptiveThreshold(blurred, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 61, 20);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    switch (state.range(0)) {
        case 0:
            zenvor::bench::Interleave(
                state, [&] { cv::cvtColor(sheet, grey, cv::COLOR_RGBA2GRAY), cv::GaussianBlur(grey, scratch, cv::Size(5, 5), 0, 0); },
                [&] { BlurredGrey(sheet, scratch); });
            state.SetLabel("BlurredGrey / cvtColor and GaussianBlur");
            break;
        case 1:
            zenvor::bench::Interleave(
                state, [&] { cv::adaptiveThreshold(blurred, scratch, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 61, 20); },
                [&] { MeanThresholdInverted(blurred, 61, 20, scratch); });
            state.SetLabel("MeanThresholdInverted / adaptiveThreshold");
            break;
        default:
            zenvor::bench::Interleave(
                state, [&] { binary.copyTo(scratch), cv::erode(scratch, scratch, element); },
                [&] { binary.copyTo(scratch), ErodeSquare(scratch, 5); });
            state.SetLabel("ErodeSquare / erode (each on a copy)");
            break;
    }
}
BENCHMARK(BM_Steps)->DenseRange(0, 2)->ArgName("step")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
