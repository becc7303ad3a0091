/*
 * Binds each command-line option to a field of ScanArgs, then settles what a single option's check
 * cannot. AddScanOptions must run before the parse and FinishScanArgs after it, on the same
 * ScanArgs, which has to outlive the parse because CLI11 writes into its fields. The switches that
 * turn things off land in fields of their own; FinishScanArgs inverts them into the reading
 * options, so those are not settled until it has returned without a refusal.
 */
#include "options.h"

#include <algorithm>

#include "cli_usage.h"
#include "picture_size.h"
#include "scan/reader/answer_key.h"
#include "text/shown.h"

namespace zenvor::cli {

namespace {

std::string number(double v) { return ShownNumber(v); }

}  // namespace

// The limits are put in from the constants the program uses, so the text follows when they change.
// The string is built at start-up, so no static initialiser in another file may count on it being
// filled.
const std::string kScanHelp =
    "zenvor-scan: read and grade optical answer forms.\n"
    "An INPUT is an image, a PDF or multi-page TIFF (each page one input, named\n"
    "FILE#page=N), a folder of those, a video file, camera:N, or - for one picture on\n"
    "standard input; pictures of up to " + number(kMaxPicturePixels / 1e6) +
    " megapixels are read, the largest one after\n"
    "another so that memory holds them. A video or camera is read like the live\n"
    "screen, but a sheet counts only when " +
    number(scan::AgreementOptions{}.frames) + " frames within " +
    number(scan::AgreementOptions{}.within) + " read\n"
    "alike (--agree). Each result is printed, in the order of the inputs, as soon as it\n"
    "and all before it are read.\n"
    "Without --key every question of the form is read and printed, ungraded.\n"
    "Three additions to the reading rules are on by default: a frame whose warped sheet\n"
    "does not have a real sheet's geometry is dropped (the misread guard); a photo that\n"
    "does not read is tried again with other mark-search settings and rescaled copies\n"
    "(the retry ladder; \"try\" in the JSON tells which rung read it); and pure white\n"
    "paper is taken for paper. --exact turns all three off and reads by the rules frame\n"
    "for frame, where a pixel saturated white counts as a filled mark: a scan, PDF or\n"
    "digital image with pure white paper then reads as code 11111 with no answers.\n"
    "Exit code: 0 when every input was read (and, with --upload, every result stored\n"
    "or kept to send when the network is back), 1 when any was not (each is reported\n"
    "with its reason and the rest are read) or a --csv, --annotate or report file could\n"
    "not be written, 2 on bad usage.";

// Only stores values and checks ranges one option at a time; defaults are whatever `args` holds on
// entry. The defaults written in the help texts are plain words, to be changed along with the
// fields.
void AddScanOptions(CLI::App& app, ScanArgs& args) {
    app.add_option("INPUT", args.inputs,
                   "images, PDFs, TIFFs, folders, videos, camera:N, or - for a picture on standard input")
        ->required();
    // Any text is accepted here; FinishScanArgs checks the key.
    app.add_option("--key", args.scan.read.key,
                   "answer key, one letter A-E per question (either case); a key shorter than "
                   "the form grades only its first questions");
    app.add_option("--type", args.scan.read.type,
                   "wrong answers that cancel one correct answer (0: no penalty)")
        ->check(WholeNumberIn(0, 100));
    app.add_flag("--json", args.json, "one JSON object per input on its own line");
    app.add_option("--csv", args.csv, "also write a CSV table to this file");
    app.add_option("--annotate", args.annotate,
                   "write each read sheet's result picture with its dots into this folder");
    app.add_option("-j,--jobs", args.jobs, "inputs read in parallel (default: all cores)")
        ->check(WholeNumberIn(1, 1024));
    app.add_option("--c1", args.scan.read.c1, "lower edge-detector threshold (100)")
        ->check(NumberIn(0, kMaxEdgeThreshold));
    app.add_option("--c2", args.scan.read.c2, "upper edge-detector threshold (200)")
        ->check(NumberIn(0, kMaxEdgeThreshold));
    // The range lets even sizes through; FinishScanArgs refuses them.
    app.add_option("--blur", args.scan.read.b, "blur kernel before edge detection (3; odd)")
        ->check(WholeNumberIn(1, 31));
    app.add_flag("--no-guard", args.noGuard,
                 "keep frames whose warped sheet fails the geometry checks");
    app.add_flag("--no-retry", args.noRetry, "read a photo once with the configured settings");
    app.add_flag("--raw-white", args.rawWhite,
                 "count pixels saturated white as filled marks, as the rules do");
    // Sets only its own field. FinishScanArgs combines it with the three flags it stands for, so
    // giving both is harmless.
    app.add_flag("--exact", args.exact, "--no-guard --no-retry --raw-white: the rules exactly");
    app.add_option("--camera-seconds", args.scan.cameraSeconds,
                   "give up on a camera after this many seconds (30)")
        ->check(NumberIn(0.1, 86400));
    app.add_option("--max-frames", args.scan.maxFrames,
                   "video/camera: stop after this many frames (0: no limit)")
        ->check(WholeNumberIn(0, 1e9));
}

// Stops at the first problem, and by then has already changed `args`, so a refused ScanArgs should
// not be used for reading.
std::optional<Refusal> FinishScanArgs(ScanArgs& args) {
    // Each feature stays on unless its own flag or --exact turns it off: --no-retry alone gives
    // guard true, retry false and whiteIsPaper true.
    args.scan.read.guard = !(args.noGuard || args.exact);
    args.scan.retry = !(args.noRetry || args.exact);
    args.scan.read.whiteIsPaper = !(args.rawWhite || args.exact);
    // This option and the next have no flag of their own among these; here only --exact turns them
    // off.
    args.scan.read.registerGrid = !args.exact;
    args.scan.read.fromDarkness = !args.exact;
    args.scan.read.readAllWithoutKey = true;
    // No sheet has been read yet, so the form's size is unknown and the key is held against the
    // largest capacity.
    const scan::KeyCheck key = scan::CheckAnswerKey(args.scan.read.key, scan::LargestCapacity());
    if (!key.error.empty()) return Refusal{"--key " + text::ShownOnTerminal(args.scan.read.key) + ": " + key.error};
    // From here on the checked key replaces the typed one. The message above needs the typed text,
    // so this has to come after it.
    args.scan.read.key = key.key;
    // The remainder needs an integer. The option's check has already limited the value to whole
    // numbers, so the cast drops nothing: 3 passes, 4 is refused. An even kernel has no centre
    // pixel.
    if (static_cast<int>(args.scan.read.b) % 2 == 0)
        return Refusal{"--blur " + ShownNumber(args.scan.read.b) +
                       ": the kernel side must be an odd whole number from 1 to 31"};
    // Standard input can be read through only once, so a second "-" would find nothing left.
    if (std::count(args.inputs.begin(), args.inputs.end(), "-") > 1)
        return Refusal{"- names standard input, which holds one picture: name it once"};
    return std::nullopt;
}

}  // namespace zenvor::cli
