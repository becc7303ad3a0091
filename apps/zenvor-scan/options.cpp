#include "options.h"

#include "scan/reader/answer_key.h"

namespace zenvor::cli {

const char* const kScanHelp =
    "zenvor-scan: read and grade optical answer forms.\n"
    "An INPUT is an image, a PDF or multi-page TIFF (each page one input, named\n"
    "FILE#page=N), a folder of those, a video file or camera:N. A video or camera is\n"
    "read like the live screen: the first frame that passes the mark checks is graded.\n"
    "Without --key every question of the form is read and printed, ungraded.\n"
    "Three additions to the reading rules are on by default: a frame whose warped sheet\n"
    "does not have a real sheet's geometry is dropped (the misread guard); a photo that\n"
    "does not read is tried again with other mark-search settings and rescaled copies\n"
    "(the retry ladder; \"try\" in the JSON tells which rung read it); and pure white\n"
    "paper is taken for paper. --exact turns all three off and reads by the rules frame\n"
    "for frame, where a pixel saturated white counts as a filled mark: a scan, PDF or\n"
    "digital image with pure white paper then reads as code 11111 with no answers.\n"
    "Exit code: 0 when every input was read, 1 when any was not (each is reported\n"
    "with its reason and the rest are read), 2 on bad usage.";

void AddScanOptions(CLI::App& app, ScanArgs& args) {
    app.add_option("INPUT", args.inputs, "images, PDFs, TIFFs, folders, videos or camera:N")
        ->required();
    app.add_option("--key", args.scan.read.key,
                   "answer key, one letter A-E per question (either case); a key shorter than "
                   "the form grades only its first questions");
    app.add_option("--type", args.scan.read.type,
                   "wrong answers that cancel one correct answer (0: no penalty)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--json", args.json, "one JSON object per input on its own line");
    app.add_option("--csv", args.csv, "also write a CSV table to this file");
    app.add_option("--annotate", args.annotate,
                   "write each read sheet's result picture with its dots into this folder");
    app.add_option("-j,--jobs", args.jobs, "inputs read in parallel (default: all cores)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--c1", args.scan.read.c1, "lower edge-detector threshold (100)");
    app.add_option("--c2", args.scan.read.c2, "upper edge-detector threshold (200)");
    app.add_option("--blur", args.scan.read.b, "blur kernel before edge detection (3)");
    app.add_flag("--no-guard", args.noGuard,
                 "keep frames whose warped sheet fails the geometry checks");
    app.add_flag("--no-retry", args.noRetry, "read a photo once with the configured settings");
    app.add_flag("--raw-white", args.rawWhite,
                 "count pixels saturated white as filled marks, as the rules do");
    app.add_flag("--exact", args.exact, "--no-guard --no-retry --raw-white: the rules exactly");
    app.add_option("--camera-seconds", args.scan.cameraSeconds,
                   "give up on a camera after this many seconds (30)")
        ->check(CLI::PositiveNumber);
    app.add_option("--max-frames", args.scan.maxFrames,
                   "video/camera: stop after this many frames (0: no limit)")
        ->check(CLI::NonNegativeNumber);
}

std::string FinishScanArgs(ScanArgs& args) {
    args.scan.read.guard = !(args.noGuard || args.exact);
    args.scan.retry = !(args.noRetry || args.exact);
    args.scan.read.whiteIsPaper = !(args.rawWhite || args.exact);
    args.scan.read.registerGrid = !args.exact;
    args.scan.read.fromDarkness = !args.exact;
    args.scan.read.readAllWithoutKey = true;
    const scan::KeyCheck key = scan::CheckAnswerKey(args.scan.read.key, scan::LargestCapacity());
    if (!key.error.empty()) return "--key " + args.scan.read.key + ": " + key.error;
    args.scan.read.key = key.key;
    const double b = args.scan.read.b;
    if (!(b >= 1 && b <= 31 && static_cast<int>(b) == b && static_cast<int>(b) % 2 == 1))
        return "--blur " + CLI::detail::to_string(b) +
               ": the kernel side must be an odd whole number from 1 to 31";
    return {};
}

}  // namespace zenvor::cli
