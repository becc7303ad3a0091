#include "scan_input.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "decode.h"
#include "picture_budget.h"
#include "picture_size.h"
#include "video_source.h"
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

// Why reading stopped at frame `index` without an agreed reading.
std::string whyNoReading(const ScanOptions& options, long index, bool readOnce, const std::string& dropped) {
    std::string why = readOnce ? "no " + std::to_string(options.agreement.frames) + " frames within " +
                                     std::to_string(options.agreement.within) + " read alike in " +
                                     std::to_string(index) + " frames"
                               : "no frame with five upright marks in " + std::to_string(index) + " frames";
    if (!dropped.empty()) why += "; last " + dropped;
    return why;
}

// A file that ends well before the frames its header declares was cut short or damaged
// (a container's count may be an estimate from its length, so a few frames are let go).
std::optional<std::string> endedEarly(long read, long declared) {
    if (declared <= 0 || read >= declared - std::max(2L, declared / 20)) return std::nullopt;
    return "the video ends after " + std::to_string(read) + " of the " + std::to_string(declared) +
           " frames it declares: it is cut short or damaged";
}

ScanOutcome scanStream(cv::VideoCapture& capture, const Input& input, const ScanOptions& options,
                       long declaredFrames) {
    ScanOutcome out;
    out.stream = true;
    using clock = std::chrono::steady_clock;
    const bool camera = input.kind == Input::Kind::Camera;
    const auto deadline =
        clock::now() + std::chrono::duration_cast<clock::duration>(
                           std::chrono::duration<double>(options.cameraSeconds));
    cv::Mat frame;
    long index = 0;
    std::string dropped;  // the last frame the guard dropped, and why
    scan::FrameAgreement agreement(options.agreement);
    bool readOnce = false;  // some frame read, but no reading was agreed
    for (; options.maxFrames == 0 || index < options.maxFrames; ++index) {
        if (camera && clock::now() > deadline) {
            out.reason = "no sheet within the time limit";
            return out;
        }
        if (!capture.read(frame) || frame.empty()) {
            if (camera) {
                out.reason = "the camera stopped giving pictures after " + std::to_string(index) + " frames";
                return out;
            }
            if (auto early = endedEarly(index, declaredFrames)) out.warnings.push_back(*early);
            if (index == 0) {
                out.reason = "no frame of the video can be decoded";
                return out;
            }
            break;
        }
        // Frames may change size within a stream: each is checked before it is read.
        if (auto why = FrameSizeRefusal(frame.cols, frame.rows)) {
            out.reason = "frame " + std::to_string(index) + ": " + *why;
            return out;
        }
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
    out.reason = whyNoReading(options, index, readOnce, dropped);
    return out;
}

ScanOutcome scanInput(const Input& input, const ScanOptions& options) {
    if (input.kind != Input::Kind::Video && input.kind != Input::Kind::Camera)
        return checkedAgainstKey(scanStill(input, options), options.read.key);
    cv::VideoCapture capture;
    const VideoOpened opened = OpenVideo(input, capture);
    if (!opened.error.empty()) {
        ScanOutcome out;
        out.stream = true;
        out.reason = opened.error;
        return out;
    }
    TakePixels(capture.get(cv::CAP_PROP_FRAME_WIDTH) * capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    return checkedAgainstKey(scanStream(capture, input, options, opened.declaredFrames), options.read.key);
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
    const ReadingOneInput reading;  // the pixels its decoders take, given back at the end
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
