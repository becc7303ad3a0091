#include "class_report.h"

#include <fstream>

#include "analysis/csv_report.h"
#include "analysis/html_report.h"
#include "analysis/item_analysis.h"

namespace zenvor::cli {
namespace {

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
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) err << "zenvor-scan: cannot write " << path << "\n";
    return static_cast<bool>(out);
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
    if (!options.wanted() || !key.empty()) return std::nullopt;
    return Refusal{"--report and --report-csv need the answer key (--key, or --upload --qr)"};
}

bool WriteClassReports(const ClassReportOptions& options, const std::string& key,
                       const std::vector<Input>& inputs, const std::vector<ScanOutcome>& outcomes,
                       std::ostream& err) {
    if (!options.wanted()) return true;
    const auto sheets = GradedSheets(inputs, outcomes);
    const analysis::ItemAnalysis a = analysis::AnalyseItems(key, sheets);
    analysis::ReportHeading heading;
    heading.words = analysis::WordsFor(options.language).value_or(&analysis::TurkishWords());
    heading.subtitle = analysis::Fill(heading.words->subtitle,
                                      {std::to_string(sheets.size()), std::to_string(inputs.size()), key});
    bool ok = true;
    if (!options.html.empty()) ok = WriteFile(options.html, analysis::HtmlReport(a, heading), err) && ok;
    if (!options.csv.empty()) ok = WriteFile(options.csv, analysis::CsvReport(a), err) && ok;
    return ok;
}

}  // namespace zenvor::cli
