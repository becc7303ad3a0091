#pragma once
// Decodes and reads one input file as zenvor-scan does, whatever its bytes: shared by
// the seeded test and the libFuzzer target. Every failure must be that input's "not
// read" with a reason of its own; a crash, a throw, or the last-resort reason (the
// reader or a decoder threw) is a fault.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <opencv2/core/utils/logger.hpp>

#include "inputs.h"
#include "scan_input.h"
#include "video_source.h"

namespace zenvor::fuzz {

// A PDF or a TIFF by its first bytes, so that its pages are counted, and a video so
// that it is read frame by frame; anything else goes to the picture decoders, which
// tell the formats apart by their bytes.
inline std::string ExtensionFor(std::string_view bytes) {
    if (bytes.starts_with("%PDF")) return ".pdf";
    if (bytes.starts_with(std::string_view("II*\0", 4)) || bytes.starts_with(std::string_view("MM\0*", 4)))
        return ".tif";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "AVI ") return ".avi";  // not WebP
    if (bytes.starts_with("YUV4MPEG2")) return ".y4m";
    return ".picture";
}

// What went wrong with one outcome; empty when it keeps the rules.
inline std::string Fault(const cli::ScanOutcome& o) {
    if (o.reading.read) return {};
    if (o.reason.empty()) return "not read, with no reason";
    if (o.reason == cli::kReaderFailedReason) return "the reader or a decoder threw";
    return {};
}

struct ScanWalk {
    std::string fault;  // the first fault; empty when every outcome kept the rules
    int read = 0;       // inputs that were read
};

// Writes `bytes` to a file in `folder` and reads the inputs it expands to, at most
// `maxInputs` of them (a TIFF or PDF may hold many pages).
inline ScanWalk ScanOneFile(std::string_view bytes, const std::filesystem::path& folder,
                            std::size_t maxInputs = 3) {
    const std::filesystem::path file = folder / ("input" + ExtensionFor(bytes));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // As the tool runs: the libraries' complaints off the terminal.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    cli::SetUpVideoLibraries();
    cli::ScanOptions options;
    options.read.key = "ABCDEABCDEABCDEABCDE";
    options.read.readAllWithoutKey = true;
    const cli::ExpandedInputs expanded = cli::ExpandInputs({file.string()});
    ScanWalk walk;
    for (std::size_t i = 0; i < expanded.inputs.size() && i < maxInputs && walk.fault.empty(); ++i) {
        const cli::ScanOutcome outcome = cli::ScanInput(expanded.inputs[i], options);
        walk.fault = Fault(outcome);
        walk.read += outcome.reading.read ? 1 : 0;
    }
    std::filesystem::remove(file);
    return walk;
}

}  // namespace zenvor::fuzz
