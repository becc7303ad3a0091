#include "scan_input.h"

#include <chrono>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "scan/reader/still.h"

namespace zenvor::cli {
namespace {

ScanOutcome scanImage(const Input& input, const ScanOptions& options) {
    ScanOutcome out;
    cv::Mat decoded = cv::imread(input.path, cv::IMREAD_COLOR);
    if (decoded.empty()) {
        out.reason = "cannot read image";
        return out;
    }
    const cv::Mat rgba = ToRgba(decoded);
    if (options.retry) {
        scan::StillReading still = scan::ReadStill(rgba, options.read);
        out.reading = std::move(still.reading);
        out.rung = still.rung;
    } else {
        out.reading = scan::ReadSheet(rgba, options.read);
        if (out.reading.read) out.rung = 0;
    }
    if (!out.reading.read) out.reason = out.reading.reason;
    return out;
}

ScanOutcome scanStream(cv::VideoCapture& capture, const Input& input,
                       const ScanOptions& options) {
    ScanOutcome out;
    out.stream = true;
    using clock = std::chrono::steady_clock;
    const auto deadline =
        clock::now() + std::chrono::duration_cast<clock::duration>(
                           std::chrono::duration<double>(options.cameraSeconds));
    cv::Mat frame;
    long index = 0;
    std::string dropped;  // the last frame the guard dropped, and why
    for (; options.maxFrames == 0 || index < options.maxFrames; ++index) {
        if (input.kind == Input::Kind::Camera && clock::now() > deadline) {
            out.reason = "no sheet within the time limit";
            return out;
        }
        if (!capture.read(frame) || frame.empty()) break;
        scan::SheetReading reading = scan::ReadSheet(ToRgba(frame), options.read);
        if (reading.read) {
            out.reading = std::move(reading);
            out.frame = index;
            return out;
        }
        if (reading.reason.starts_with("guard: "))
            dropped = "frame " + std::to_string(index) + " dropped by the " + reading.reason;
    }
    out.reason = "no frame with five upright marks in " + std::to_string(index) + " frames";
    if (!dropped.empty()) out.reason += "; last " + dropped;
    return out;
}

}  // namespace

cv::Mat ToRgba(const cv::Mat& decoded) {
    cv::Mat rgba;
    switch (decoded.channels()) {
        case 1: cv::cvtColor(decoded, rgba, cv::COLOR_GRAY2RGBA); break;
        case 4: cv::cvtColor(decoded, rgba, cv::COLOR_BGRA2RGBA); break;
        default: cv::cvtColor(decoded, rgba, cv::COLOR_BGR2RGBA); break;
    }
    return rgba;
}

ScanOutcome ScanInput(const Input& input, const ScanOptions& options) {
    if (input.kind == Input::Kind::Image) return scanImage(input, options);
    cv::VideoCapture capture;
    const bool opened = input.kind == Input::Kind::Camera ? capture.open(input.device)
                                                          : capture.open(input.path);
    if (!opened) {
        ScanOutcome out;
        out.stream = true;
        out.reason = input.kind == Input::Kind::Camera ? "cannot open camera"
                                                       : "cannot open video";
        return out;
    }
    return scanStream(capture, input, options);
}

}  // namespace zenvor::cli
