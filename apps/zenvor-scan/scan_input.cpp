#include "scan_input.h"

#include <chrono>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "decode.h"
#include "picture_size.h"
#include "scan/reader/still.h"

namespace zenvor::cli {
namespace {

ScanOutcome scanStill(const Input& input, const ScanOptions& options) {
    ScanOutcome out;
    // Only a file can be decoded again, less reduced, should the sheet want more pixels.
    Decoded decoded = DecodeStill(input, input.kind == Input::Kind::Image ? kStillLongSide : 0);
    out.warnings = std::move(decoded.warnings);
    if (decoded.rgba.empty()) {
        out.reason = decoded.error;
        return out;
    }
    if (auto why = TooSmallToRead({double(decoded.rgba.cols), double(decoded.rgba.rows)})) {
        out.reason = *why;
        return out;
    }
    const scan::ReducedPhoto photo{std::move(decoded.rgba), decoded.reduction, [&](int reduction) {
        return DecodeStillReduced(input, reduction).rgba;
    }};
    scan::StillReading still = scan::ReadReducedStill(photo, options.read, options.retry);
    out.reading = std::move(still.reading);
    out.rung = still.rung;
    if (!out.reading.read) out.reason = out.reading.error.detail;
    return out;
}

// A read sheet whose layout the key does not fit is reported as not read.
ScanOutcome checkedAgainstKey(ScanOutcome out, const std::string& key) {
    if (!out.reading.read) return out;
    if (std::string why = KeyMismatch(out.reading, key); !why.empty()) {
        out.reading.read = false;
        out.reason = why;
    }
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
    scan::FrameAgreement agreement(options.agreement);
    bool readOnce = false;  // some frame read, but no reading was agreed
    for (; options.maxFrames == 0 || index < options.maxFrames; ++index) {
        if (input.kind == Input::Kind::Camera && clock::now() > deadline) {
            out.reason = "no sheet within the time limit";
            return out;
        }
        if (!capture.read(frame) || frame.empty()) break;
        scan::SheetReading reading = scan::ReadSheet(ToRgba(frame), options.read);
        const scan::ReadError error = reading.error;
        readOnce = readOnce || reading.read;
        if (auto agreed = agreement.add(std::move(reading))) {
            out.reading = std::move(*agreed);
            out.frame = index;
            return out;
        }
        if (scan::IsGuardFailure(error.kind))
            dropped = "frame " + std::to_string(index) + " dropped by the " + error.detail;
    }
    out.reason = readOnce ? "no " + std::to_string(options.agreement.frames) +
                                " frames within " + std::to_string(options.agreement.within) +
                                " read alike in " + std::to_string(index) + " frames"
                          : "no frame with five upright marks in " + std::to_string(index) +
                                " frames";
    if (!dropped.empty()) out.reason += "; last " + dropped;
    return out;
}

ScanOutcome scanInput(const Input& input, const ScanOptions& options) {
    if (input.kind != Input::Kind::Video && input.kind != Input::Kind::Camera)
        return checkedAgainstKey(scanStill(input, options), options.read.key);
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
    return checkedAgainstKey(scanStream(capture, input, options), options.read.key);
}

}  // namespace

std::string KeyMismatch(const scan::SheetReading& reading, const std::string& key) {
    if (reading.layout == nullptr || static_cast<int>(key.size()) <= reading.layout->capacity)
        return {};
    return "the key has " + std::to_string(key.size()) + " letters, the sheet's form (code " +
           reading.code + ") only " + std::to_string(reading.layout->capacity) + " questions";
}

ScanOutcome ScanInput(const Input& input, const ScanOptions& options) {
    // Whatever a decoder or the reader throws ends this input alone, in plain words; the
    // library's own text would mean nothing to the user.
    try {
        return scanInput(input, options);
    } catch (const std::bad_alloc&) {
        ScanOutcome out;
        out.reason = kOutOfMemoryReason;
        return out;
    } catch (const cv::Exception& e) {
        ScanOutcome out;
        out.reason = e.code == cv::Error::StsNoMem ? kOutOfMemoryReason : kReaderFailedReason;
        return out;
    } catch (const std::exception&) {
        ScanOutcome out;
        out.reason = kReaderFailedReason;
        return out;
    }
}

}  // namespace zenvor::cli
