/*
 * Grades a finished run as a class and writes the item analysis as an HTML page, a CSV table or
 * both. The start check belongs before the inputs are read, the writing after them. One analysis
 * feeds both files, and a file that fails is reported without stopping the other.
 */
#include "class_report.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "analysis/csv_report.h"
#include "analysis/html_report.h"
#include "analysis/item_analysis.h"
#include "text/shown.h"

namespace zenvor::cli {
namespace {

// outcomes[i] must belong to inputs[i], since the sheet's name comes from the input at the same
// index. Unread sheets and those without a layout are left out.
std::vector<analysis::GradedSheet> GradedSheets(const std::vector<Input>& inputs,
                                                const std::vector<ScanOutcome>& outcomes) {
    std::vector<analysis::GradedSheet> sheets;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const scan::SheetReading& r = outcomes[i].reading;
        if (!r.read || r.layout == nullptr) continue;
        sheets.push_back({inputs[i].name(), r.studentNo, r.answers.answers, r.answers.net,
                          r.answers.puan});
    }
    return sheets;
}

bool WriteFile(const std::string& path, const std::string& text, std::ostream& err) {
    // Cleared so that an older error elsewhere in the program is not given as the reason for this
    // failure.
    errno = 0;
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closed before the stream is tested: buffered text may reach the disk only here, so a full
    // disk can show up as late as this.
    out.close();
    if (!out)
        err << "zenvor-scan: cannot write " << text::ShownOnTerminal(path) << ": "
            << (errno != 0 ? std::strerror(errno) : "the write failed") << "\n";
    return static_cast<bool>(out);
}

// A report whose folder is missing is refused before anything is read, not after a
// batch of thousands of pages.
std::optional<Refusal> folderMissing(const std::string& option, const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare "report.html" has an empty parent and goes to the current folder; "out/report.html"
    // asks for "out". A folder that cannot be looked up counts as missing.
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return std::nullopt;
    return Refusal{option + " " + text::ShownOnTerminal(path) + ": cannot write it, there is no folder " +
                   text::ShownOnTerminal(folder.string())};
}

}  // namespace

void AddClassReportOptions(CLI::App& app, ClassReportOptions& options) {
    app.add_option("--report", options.html,
                   "write the item analysis of all sheets read as one HTML page (needs a key)");
    app.add_option("--report-csv", options.csv,
                   "write the item analysis per question as CSV (needs a key)");
    app.add_option("--report-lang", options.language, "the HTML page's language: tr (Turkish) or en")
        ->check(CLI::IsMember({"tr", "en"}))
        ->capture_default_str();
}

std::optional<Refusal> ClassReportCanStart(const ClassReportOptions& options, const std::string& key) {
    if (!options.wanted()) return std::nullopt;
    if (key.empty()) return Refusal{"--report and --report-csv need the answer key (--key, or --upload --qr)"};
    if (auto missing = folderMissing("--report", options.html)) return missing;
    return folderMissing("--report-csv", options.csv);
}

bool WriteClassReports(const ClassReportOptions& options, const std::string& key,
                       const std::vector<Input>& inputs, const std::vector<ScanOutcome>& outcomes,
                       std::ostream& err) {
    if (!options.wanted()) return true;
    const auto sheets = GradedSheets(inputs, outcomes);
    const analysis::ItemAnalysis a = analysis::AnalyseItems(key, sheets);
    analysis::ReportHeading heading;
    // Turkish stands in when there are no words for the language, matching the option's default.
    heading.words = analysis::WordsFor(options.language).value_or(&analysis::TurkishWords());
    // The order of the values matters: sheets graded, inputs given, key. With 28 of 30 inputs
    // read, they begin "28", "30".
    heading.subtitle = analysis::Fill(heading.words->subtitle,
                                      {std::to_string(sheets.size()), std::to_string(inputs.size()), key});
    bool ok = true;
    // WriteFile stands before `&& ok` on purpose: the other way round, a failed HTML page would
    // short-circuit the CSV line and that file would not be tried.
    if (!options.html.empty()) ok = WriteFile(options.html, analysis::HtmlReport(a, heading), err) && ok;
    if (!options.csv.empty()) ok = WriteFile(options.csv, analysis::CsvReport(a), err) && ok;
    return ok;
}

}  // namespace zenvor::cli
