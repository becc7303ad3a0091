#pragma once
// --report / --report-csv: the item analysis of every sheet read in this run
// against its one key, written once all inputs are read.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli_usage.h"
#include "inputs.h"
#include "scan_input.h"

namespace zenvor::cli {

struct ClassReportOptions {
    std::string html;  // --report: the HTML page; empty: none
    std::string csv;   // --report-csv: the per-question table; empty: none
    std::string language = "tr";  // --report-lang: the page's language, "tr" or "en"

    bool wanted() const { return !html.empty() || !csv.empty(); }
};

void AddClassReportOptions(CLI::App& app, ClassReportOptions& options);

// Checked before any input is read: a report wants the answer key.
std::optional<Refusal> ClassReportCanStart(const ClassReportOptions& options, const std::string& key);

// Writes the files asked for over the sheets that were read with a layout; the key
// is not empty. False, after a message on `err`, when a file cannot be written.
bool WriteClassReports(const ClassReportOptions& options, const std::string& key,
                       const std::vector<Input>& inputs, const std::vector<ScanOutcome>& outcomes,
                       std::ostream& err);

}  // namespace zenvor::cli
