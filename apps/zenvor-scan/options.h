#pragma once
// zenvor-scan's command line: every option in one place, checked before anything is read.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli_usage.h"
#include "scan_input.h"

namespace zenvor::cli {

struct ScanArgs {
    std::vector<std::string> inputs;  // images, PDFs, TIFFs, folders, videos, camera:N
    ScanOptions scan;                 // reading options, filled from the flags below
    bool json = false;                // one JSON object per input instead of a text line
    std::string csv;                  // also write a CSV table here; empty: none
    std::string annotate;             // folder for the result pictures; empty: none
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());  // inputs at once
    bool noGuard = false;             // --no-guard
    bool noRetry = false;             // --no-retry
    bool rawWhite = false;            // --raw-white: saturated white counts as a mark
    bool exact = false;               // --exact: all three of the above
};

// The tool's description, with what each exit code means.
extern const std::string kScanHelp;

// The edge detector's thresholds go up to the largest gradient a 3 x 3 Sobel finds
// on 8-bit pictures (4 x 255 in each direction, summed).
inline constexpr double kMaxEdgeThreshold = 2040;

void AddScanOptions(CLI::App& app, ScanArgs& args);

// Applies the flags to args.scan and checks what CLI11 cannot: the key's letters and
// length, an odd blur, standard input named once.
std::optional<Refusal> FinishScanArgs(ScanArgs& args);

}  // namespace zenvor::cli
