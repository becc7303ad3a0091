// zenvor-scan: read and grade answer forms from photos, scans, PDFs, folders, videos
// or a camera.
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include <CLI/CLI.hpp>

#include "agree_flag.h"
#include "annotations.h"
#include "cli_usage.h"
#include "class_report.h"
#include "inputs.h"
#include "options.h"
#include "progress.h"
#include "report.h"
#include "review_flags.h"
#include "scan_all.h"
#include "scan_input.h"
#include "summary.h"
#include "upload.h"

using namespace zenvor::cli;

namespace {

int refuse(const std::string& message) {
    std::cerr << "zenvor-scan: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ScanArgs args;
    CLI::App app{kScanHelp};
    AddScanOptions(app, args);
    UploadOptions upload;
    AddUploadOptions(app, upload);
    ClassReportOptions classReport;
    AddClassReportOptions(app, classReport);
    ReviewFlags review;
    AddReviewFlags(app, review);
    std::string agree;
    AddAgreeFlag(app, agree);
    if (auto code = ParseOrExit(app, argc, argv)) return *code;
    if (std::string refusal = FinishScanArgs(args); !refusal.empty()) return refuse(refusal);
    ApplyReviewFlags(review, args.exact, args.scan.read);
    if (std::string refusal = ApplyAgreeFlag(agree, args.exact, args.scan); !refusal.empty())
        return refuse(refusal);
    if (!args.annotate.empty())
        if (std::string why = PrepareAnnotationFolder(args.annotate); !why.empty()) return refuse(why);

    const ExpandedInputs expanded = ExpandInputs(args.inputs);
    const std::vector<Input>& inputs = expanded.inputs;
    std::optional<std::ofstream> csv;
    if (!args.csv.empty()) {
        csv.emplace(args.csv);
        if (!*csv) return refuse("cannot write " + args.csv);
        *csv << CsvHeader() << "\n";
    }

    std::optional<Uploader> uploader;
    if (upload.upload && !(uploader = Uploader::Start(app, upload, args.scan.read, std::cerr)))
        return 1;
    if (!ClassReportCanStart(classReport, args.scan.read.key, std::cerr)) return 2;

    const std::vector<std::string> annotationNames = AnnotationNames(inputs);
    std::vector<char> annotationFailed(inputs.size(), 0);
    std::vector<ScanOutcome> outcomes;
    {
        Progress progress(inputs.size());
        outcomes = ScanAll(inputs, args.scan, args.jobs, [&](std::size_t i, const ScanOutcome& o) {
            if (!args.annotate.empty() && !WriteAnnotation(args.annotate, annotationNames[i], o))
                annotationFailed[i] = 1;
            progress.advance(o.reading.read);
        });
    }
    Summary summary;
    summary.skipped = expanded.skipped.size();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const std::string name = inputs[i].name();
        for (const std::string& w : outcomes[i].warnings)
            std::cerr << "zenvor-scan: " << name << ": warning: " << w << "\n";
        if (annotationFailed[i])
            std::cerr << "zenvor-scan: " << name << ": cannot write " << annotationNames[i] << "\n";
        std::string line = args.json ? JsonLine(name, outcomes[i]) : TextLine(name, outcomes[i]);
        if (args.json && review.fills) line = WithReviewFigures(line, outcomes[i]);
        bool ok = outcomes[i].reading.read;
        if (uploader && ok && !uploader->send(outcomes[i], args.json, line)) summary.uploadFailed++;
        std::cout << line << "\n";
        if (csv) *csv << CsvRow(name, outcomes[i]) << "\n";
        ok ? summary.read++ : summary.notRead++;
    }
    if (!WriteClassReports(classReport, args.scan.read.key, inputs, outcomes, std::cerr))
        return 2;
    std::cerr << SummaryLine(summary) << "\n";
    return summary.notRead == 0 && summary.uploadFailed == 0 && !outcomes.empty() ? 0 : 1;
}
