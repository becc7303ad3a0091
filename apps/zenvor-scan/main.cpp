// zenvor-scan: read and grade answer forms from photos, scans, PDFs, folders, videos
// or a camera.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <CLI/CLI.hpp>
#include <opencv2/core/utils/logger.hpp>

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
#include "text/shown.h"
#include "upload.h"
#include "video_source.h"

using namespace zenvor::cli;
namespace text = zenvor::text;

namespace {

constexpr const char* kTool = "zenvor-scan";

int refuse(const std::string& message) { return Refuse(kTool, Refusal{message}); }

// Checks that need more than one option: what standard input carries.
std::optional<Refusal> CheckStandardInput(const ScanArgs& args, const UploadOptions& upload) {
    const bool pictureOnStdin = std::find(args.inputs.begin(), args.inputs.end(), "-") != args.inputs.end();
    if (pictureOnStdin && upload.upload && upload.token == "-")
        return Refusal{"standard input cannot carry both the picture (-) and the token (--token -)"};
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Every input decodes and warps pictures of a few megabytes. By default the C
    // library hands such blocks back to the kernel when they are freed and takes them
    // anew for the next input, a page fault every 4 KB: about 1,700 a 720p photo, a
    // third of its time. Kept in the process, they are taken once.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    // OpenCV would print its decoders' and video backends' complaints on the terminal,
    // errors among them for every video it cannot open; each input's own reason says
    // what went wrong instead.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    SetUpVideoLibraries();
    ScanArgs args;
    CLI::App app{kScanHelp};
    AddVersionFlag(app, kTool);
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
    if (auto refusal = FinishScanArgs(args)) return Refuse(kTool, *refusal);
    if (auto refusal = CheckStandardInput(args, upload)) return Refuse(kTool, *refusal);
    ApplyReviewFlags(review, args.exact, args.scan.read);
    if (auto refusal = ApplyAgreeFlag(agree, args.exact, args.scan)) return Refuse(kTool, *refusal);
    if (!args.annotate.empty())
        if (auto refusal = PrepareAnnotationFolder(args.annotate)) return Refuse(kTool, *refusal);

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
    if (auto refusal = ClassReportCanStart(classReport, args.scan.read.key)) return Refuse(kTool, *refusal);

    const std::vector<std::string> annotationNames = AnnotationNames(inputs);
    std::vector<std::string> annotationFailed(inputs.size());
    // What the class reports need of each outcome; the sheet pictures are let go.
    std::vector<ScanOutcome> outcomes(inputs.size());
    Summary summary;
    summary.skipped = expanded.skipped.size();
    {
        Progress progress(inputs.size());
        ScanAllCalls calls;
        calls.scanned = [&](std::size_t i, ScanOutcome& o) {
            if (!args.annotate.empty())
                annotationFailed[i] = WriteAnnotation(args.annotate, annotationNames[i], o).error;
            o.reading.corrected.release();
            progress.advance(o.reading.read);
        };
        calls.ready = [&](std::size_t i, ScanOutcome&& o) {
            const std::string name = inputs[i].name();
            // A file's name may hold a line break or an escape sequence: where it goes to
            // the terminal it is shown escaped (JSON escapes its own).
            const std::string shown = text::ShownOnTerminal(name);
            std::string line = args.json ? JsonLine(name, o) : TextLine(shown, o);
            if (args.json && review.fills) line = WithReviewFigures(line, o);
            const bool ok = o.reading.read;
            if (uploader && ok) {
                const UploadFate fate = uploader->send(o, args.json, line);
                if (fate == UploadFate::Refused) summary.uploadFailed++;
                if (fate == UploadFate::Waiting) summary.uploadWaiting++;
            }
            progress.above([&] {
                for (const std::string& w : o.warnings)
                    std::cerr << kTool << ": " << shown << ": warning: " << text::ShownOnTerminal(w) << "\n";
                if (!annotationFailed[i].empty())
                    std::cerr << kTool << ": " << shown << ": " << text::ShownOnTerminal(annotationFailed[i]) << "\n";
                std::cout << line << std::endl;
            });
            if (csv) *csv << CsvRow(name, o) << "\n";
            ok ? summary.read++ : summary.notRead++;
            outcomes[i] = std::move(o);
        };
        ScanAll(inputs, args.scan, args.jobs, calls);
    }
    // A full disk shows only when the table's last lines are written out.
    if (csv && !csv->flush()) {
        std::cerr << kTool << ": cannot write " << text::ShownOnTerminal(args.csv) << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    if (!WriteClassReports(classReport, args.scan.read.key, inputs, outcomes, std::cerr))
        return 1;
    if (uploader) uploader->sayWhatWaits(std::cerr);
    std::cerr << SummaryLine(summary) << "\n";
    const bool annotated = std::all_of(annotationFailed.begin(), annotationFailed.end(),
                                       [](const std::string& error) { return error.empty(); });
    return summary.notRead == 0 && summary.uploadFailed == 0 && annotated && !outcomes.empty() ? 0 : 1;
}
