#pragma once
// How a scan outcome is written: one JSON object per line, a CSV row, a text line.
#include <string>

#include "scan_input.h"

namespace zenvor::cli {

std::string JsonLine(const std::string& input, const ScanOutcome& outcome);
std::string CsvHeader();
std::string CsvRow(const std::string& input, const ScanOutcome& outcome);
std::string TextLine(const std::string& input, const ScanOutcome& outcome);

}  // namespace zenvor::cli
