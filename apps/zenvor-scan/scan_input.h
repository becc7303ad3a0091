#pragma once
// Reads one input: a still image or page once (and, with retry, down the still-photo
// ladder while it does not read), a video or camera frame by frame until the first
// frame that passes the mark checks, as the live scanning screen does.
#include <string>
#include <vector>

#include "inputs.h"
#include "scan/reader/agreement.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::cli {

struct ScanOptions {
    scan::ReadOptions read;        // mark thresholds, answer key, net rule, misread guard
    bool retry = true;             // a still image that does not read is tried down the ladder
    double cameraSeconds = 30;     // a camera gives up after this long without a sheet
    long maxFrames = 0;            // video/camera: stop after this many frames (0: no limit)
    scan::AgreementOptions agreement;  // video/camera: frames that must read alike (2 within 10)
};

struct ScanOutcome {
    scan::SheetReading reading;    // reading.read tells whether the sheet was read
    std::string reason;            // why not, when not read
    long frame = -1;               // video/camera: index of the frame read
    int rung = -1;                 // still image: the ladder rung that read it (0: the first try)
    bool stream = false;           // true for a video or camera
    std::vector<std::string> warnings;  // the decoder's complaints about this input
};

// Never throws: whatever a decoder or the reader throws is that input's "not read"
// with one of the two reasons below.
ScanOutcome ScanInput(const Input& input, const ScanOptions& options);
inline constexpr const char* kOutOfMemoryReason = "not enough memory to read it";
inline constexpr const char* kReaderFailedReason = "the picture could not be read";

// Why a read sheet cannot be graded with `key`: a key longer than the layout it names.
// Empty when it can.
std::string KeyMismatch(const scan::SheetReading& reading, const std::string& key);

}  // namespace zenvor::cli
