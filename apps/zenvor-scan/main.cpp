// zenvor-scan: read and grade answer forms from photos, folders, videos or a camera.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "class_report.h"
#include "inputs.h"
#include "progress.h"
#include "report.h"
#include "scan_all.h"
#include "scan_input.h"
#include "upload.h"

namespace fs = std::filesystem;
using namespace zenvor::cli;

namespace {

struct Args {
    std::vector<std::string> inputs;
    ScanOptions scan;
    bool json = false;
    std::string csv;
    std::string annotate;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

void writeAnnotation(const std::string& dir, const Input& input, const ScanOutcome& o) {
    if (!o.reading.read || o.reading.corrected.empty()) return;
    cv::Mat bgr;
    cv::cvtColor(o.reading.corrected, bgr, cv::COLOR_RGBA2BGR);
    std::string stem = input.kind == Input::Kind::Camera ? "camera" + std::to_string(input.device)
                                                         : fs::path(input.path).stem().string();
    cv::imwrite((fs::path(dir) / (stem + ".png")).string(), bgr);
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    CLI::App app{"zenvor-scan: read and grade optical answer forms.\n"
                 "An INPUT is an image, a folder of images, a video file or camera:N. A video\n"
                 "or camera is read like the live screen: the first frame that passes the\n"
                 "mark checks is graded. A frame whose warped sheet does not have a real\n"
                 "sheet's geometry is dropped (the misread guard), and a photo that does not\n"
                 "read is tried again with other mark-search settings and rescaled copies\n"
                 "(the retry ladder; \"try\" in the JSON tells which rung read it). Both are\n"
                 "on by default; --no-guard --no-retry reads exactly by the reading rules,\n"
                 "frame for frame. Exit code 0 when every input was read, 1 otherwise,\n"
                 "2 on bad usage."};
    app.add_option("INPUT", args.inputs, "images, folders, videos or camera:N")->required();
    app.add_option("--key", args.scan.read.key, "answer key, one letter A-E per question");
    app.add_option("--type", args.scan.read.type,
                   "wrong answers that cancel one correct answer (0: no penalty)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--json", args.json, "one JSON object per input on its own line");
    app.add_option("--csv", args.csv, "also write a CSV table to this file");
    app.add_option("--annotate", args.annotate,
                   "write each read sheet's result picture with its dots into this folder");
    app.add_option("-j,--jobs", args.jobs, "inputs read in parallel (default: all cores)")
        ->check(CLI::PositiveNumber);
    app.add_option("--c1", args.scan.read.c1, "lower edge-detector threshold (100)");
    app.add_option("--c2", args.scan.read.c2, "upper edge-detector threshold (200)");
    app.add_option("--blur", args.scan.read.b, "blur kernel before edge detection (3)");
    bool noGuard = false, noRetry = false;
    app.add_flag("--no-guard", noGuard,
                 "keep frames whose warped sheet fails the geometry checks (exact rules)");
    app.add_flag("--no-retry", noRetry,
                 "read a photo once with the configured settings (exact rules)");
    app.add_option("--camera-seconds", args.scan.cameraSeconds,
                   "give up on a camera after this many seconds (30)");
    app.add_option("--max-frames", args.scan.maxFrames,
                   "video/camera: stop after this many frames (0: no limit)");
    UploadOptions upload;
    AddUploadOptions(app, upload);
    ClassReportOptions classReport;
    AddClassReportOptions(app, classReport);
    CLI11_PARSE(app, argc, argv);
    args.scan.read.guard = !noGuard;
    args.scan.retry = !noRetry;

    ExpandedInputs expanded = ExpandInputs(args.inputs);
    for (const auto& e : expanded.errors) std::cerr << "zenvor-scan: " << e << "\n";
    if (!expanded.errors.empty()) return 2;
    if (expanded.inputs.empty()) {
        std::cerr << "zenvor-scan: no images or videos in the given folders\n";
        return 2;
    }
    if (!args.annotate.empty()) fs::create_directories(args.annotate);
    std::optional<std::ofstream> csv;
    if (!args.csv.empty()) {
        csv.emplace(args.csv);
        if (!*csv) {
            std::cerr << "zenvor-scan: cannot write " << args.csv << "\n";
            return 2;
        }
        *csv << CsvHeader() << "\n";
    }

    std::optional<Uploader> uploader;
    if (upload.upload && !(uploader = Uploader::Start(app, upload, args.scan.read, std::cerr)))
        return 1;
    if (!ClassReportCanStart(classReport, args.scan.read.key, std::cerr)) return 2;

    std::vector<ScanOutcome> outcomes;
    {
        Progress progress(expanded.inputs.size());
        outcomes = ScanAll(expanded.inputs, args.scan, args.jobs,
                           [&](std::size_t i, const ScanOutcome& outcome) {
                               if (!args.annotate.empty())
                                   writeAnnotation(args.annotate, expanded.inputs[i], outcome);
                               progress.advance(outcome.reading.read);
                           });
    }
    bool allRead = true;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const std::string& name = expanded.inputs[i].path;
        std::string line = args.json ? JsonLine(name, outcomes[i]) : TextLine(name, outcomes[i]);
        if (uploader && outcomes[i].reading.read && !uploader->send(outcomes[i], args.json, line))
            allRead = false;
        std::cout << line << "\n";
        if (csv) *csv << CsvRow(name, outcomes[i]) << "\n";
        allRead = allRead && outcomes[i].reading.read;
    }
    if (!WriteClassReports(classReport, args.scan.read.key, expanded.inputs, outcomes, std::cerr))
        return 2;
    return allRead ? 0 : 1;
}
