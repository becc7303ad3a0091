#pragma once
// How a scan outcome is written: one JSON object per line, a CSV row, a text line.
#include <string>

#include "scan_input.h"

namespace zenvor::cli {

std::string JsonLine(const std::string& input, const ScanOutcome& outcome);
// A JSON line with "fills" (per question, A..E, 0 paper to 1 black) and "confidence"
// (per question, 0 to 1) added; unchanged when the sheet's questions were not judged.
std::string WithReviewFigures(const std::string& jsonLine, const ScanOutcome& outcome);
std::string CsvHeader();
std::string CsvRow(const std::string& input, const ScanOutcome& outcome);
std::string TextLine(const std::string& input, const ScanOutcome& outcome);

}  // namespace zenvor::cli
