#pragma once
// zenvor-scan's command line: every option in one place, checked before anything is read.
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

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
extern const char* const kScanHelp;

void AddScanOptions(CLI::App& app, ScanArgs& args);

// Applies the flags to args.scan and checks what CLI11 cannot: the key's letters and
// length. Returns the refusal, naming the value and the limit; empty when all is well.
std::string FinishScanArgs(ScanArgs& args);

}  // namespace zenvor::cli
