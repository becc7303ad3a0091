// zenvor-form: print blank answer forms; render simulated camera photos and videos
// of filled ones, with the reading each should give.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli_usage.h"
#include "commands.h"
#include "form/geometry.h"
#include "form/photo.h"

namespace {

using namespace zenvor::formcli;

// Seeds are whole numbers a double holds exactly, so a check can say where they end.
constexpr double kLargestSeed = 9007199254740992.0;  // 2^53
using zenvor::cli::FiniteNumber;
using zenvor::cli::NumberIn;
using zenvor::cli::ShownNumber;
using zenvor::cli::WholeNumberIn;

// `layout` and `paper` belong to the caller and are filled while the app parses, so they have to
// live until then. The default values repeat those of the command structs and must be changed in
// both places. A layout added only here would fall back to the first one in LayoutOf.
void AddSheetOptions(CLI::App& app, int& layout, std::string& paper) {
    app.add_option("--layout", layout, "questions on the form")
        ->check(CLI::IsMember({20, 30, 40}))
        ->default_val(20);
    app.add_option("--paper", paper, "paper size")->check(CLI::IsMember({"A4", "A5"}))->default_val("A4");
}

void AddFillOptions(CLI::App& app, std::string& answers, bool& answersSet, std::string& number,
                    bool& numberSet) {
    // Both lambdas run during the parse and hold references to the caller's variables, not copies.
    // The flag is needed because an empty text alone could not tell "not given", which means
    // random, from a text given as empty. Contents and length are left to FillRefusal, which knows
    // the layout.
    app.add_option_function<std::string>(
        "--answers", [&](const std::string& v) { answers = v, answersSet = true; },
        "one letter A-E, ' ' (blank) or '*' (double mark) per question; a shorter text leaves "
        "the rest blank; random when not given");
    app.add_option_function<std::string>(
        "--number", [&](const std::string& v) { number = v, numberSet = true; },
        "student number: a digit, ' ' or '*' per column (up to five); random when not given");
}

void AddMarkOptions(CLI::App& app, MarkOptions& marks) {
    // The limits of each depend on the others; ApplyMarkOptions names them.
    const zenvor::form::MarkLimits limits;
    // An option left out leaves its std::optional empty, and the geometry keeps its own value. The
    // limits are turned into text at once and copied into the validator, so `limits` may end with
    // this function, while `marks` must last until the parse.
    app.add_option_function<double>("--mark-size", [&](double v) { marks.side = v; },
                                    "outer side of the registration marks, sheet px (40)")
        ->check(FiniteNumber("from " + ShownNumber(limits.minSide) + " to " + ShownNumber(limits.maxSide)));
    app.add_option_function<double>("--centre-size", [&](double v) { marks.centre = v; },
                                    "side of the marks' dark centre square, sheet px (16)")
        ->check(FiniteNumber("of at least " + ShownNumber(limits.minCentre) + ", leaving frame and ring " +
                             ShownNumber(limits.minFrame) + " px each"));
    app.add_option_function<double>("--orientation-y", [&](double y) { marks.orientationY = y; },
                                    "y of the orientation mark's centre, sheet px (-60)")
        ->check(FiniteNumber("from above the marked area down to just above the first bubble row"));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zenvor-form: printable answer forms and simulated photos of filled ones.\n"
                 "Exit code: 0 when written, 1 when a file cannot be written, 2 on bad usage."};
    zenvor::cli::AddVersionFlag(app, "zenvor-form");
    // Exactly one subcommand must be named; none, or two, is bad usage. The last return in main
    // relies on this.
    app.require_subcommand(1);

    // This struct and the four like it below live in main's own frame, because the registered
    // options write into them during the parse.
    BlankCommand blank;
    CLI::App* blankApp = app.add_subcommand("blank", "write a blank form as PDF or PNG");
    AddSheetOptions(*blankApp, blank.layout, blank.paper);
    blankApp->add_option("--format", blank.format, "file format (default: from the --out name)")
        ->check(CLI::IsMember({"pdf", "png"}));
    blankApp->add_option("--out", blank.out, "file to write, .pdf or .png")->required();
    AddMarkOptions(*blankApp, blank.marks);
    // 30 and 1200 are themselves allowed. The option is accepted for a PDF too, where RunBlank
    // leaves it unused.
    blankApp->add_option("--dpi", blank.dpi, "resolution of a PNG")->check(NumberIn(30, 1200))->default_val(150);

    StackCommand stack;
    CLI::App* stackApp = app.add_subcommand(
        "stack", "write a PDF of filled forms, one a page, with the truth of every page as JSON");
    // A text option here, not the number of AddSheetOptions, because "mixed" is one of the
    // choices; RunStack turns the others into a number.
    stackApp->add_option("--layout", stack.layouts, "questions on every form, or mixed")
        ->check(CLI::IsMember({"20", "30", "40", "mixed"}))
        ->default_val("mixed");
    stackApp->add_option("--paper", stack.paper, "paper size")
        ->check(CLI::IsMember({"A4", "A5"}))
        ->default_val("A4");
    // The check reads the text as a double, so 2.5 and nan are refused with the limits in the
    // message. At least one page keeps the PDF from being empty.
    stackApp->add_option("--pages", stack.pages, "pages")->check(WholeNumberIn(1, 10000))->default_val(20);
    stackApp->add_option("--seed", stack.seed, "random seed: the same seed, the same students")
        ->check(WholeNumberIn(0, kLargestSeed))
        ->default_val(1);
    stackApp->add_option("--out", stack.out, "PDF file to write")->required();

    PhotoCommand photo;
    CLI::App* photoApp = app.add_subcommand(
        "photo", "write simulated camera frames of a filled form, each with a truth JSON");
    AddSheetOptions(*photoApp, photo.layout, photo.paper);
    AddFillOptions(*photoApp, photo.answers, photo.answersSet, photo.number, photo.numberSet);
    // The choices come from the library's own list, so a level added there is offered here without
    // a change. RunPhoto dereferences the settings it finds for the level and relies on this
    // check.
    photoApp->add_option("--level", photo.level,
                         "picture difficulty; small: the sheet far off, far: farther, half of the photos "
                         "smeared by a shaking hand, edge: its paper off the frame, "
                         "rough: bent paper, hand shake, dim light and glare; bow, glare, shake: "
                         "each alone; faint, erased: a light hand, rubbed-out marks")
        ->check(CLI::IsMember(std::vector<std::string>(zenvor::form::PhotoLevels().begin(),
                                                       zenvor::form::PhotoLevels().end())))
        ->default_val("normal");
    photoApp->add_option("--frames", photo.frames, "frames of the hand-held sheet")
        ->check(WholeNumberIn(1, 10000))
        ->default_val(1);
    photoApp->add_option("--seed", photo.seed, "random seed: the same seed, the same frames")
        ->check(WholeNumberIn(0, kLargestSeed))->default_val(1);
    photoApp->add_option("--out", photo.out, "folder to write the frames into")->required();
    photoApp->add_option("--format", photo.format, "frame file format")
        ->check(CLI::IsMember({"png", "jpg"}))
        ->default_val("png");
    // Taken as plain text here and judged by ParseSize in RunPhoto, so a size such as "1280" is
    // refused after the parse, also with exit code 2.
    photoApp->add_option("--size", photo.size, "frame size WIDTHxHEIGHT")->default_val("1280x720");
    // Has no effect with --level faint, where RunPhoto keeps the level's own range of darkness.
    photoApp->add_option("--darkness", photo.darkness, "pencil darkness 0..1")
        ->check(NumberIn(0, 1))
        ->default_val(0.9);
    AddMarkOptions(*photoApp, photo.marks);

    VideoCommand video;
    CLI::App* videoApp = app.add_subcommand(
        "video", "write a video (MJPG .avi or raw .y4m) of a hand-held sheet coming into view, with a truth JSON");
    AddSheetOptions(*videoApp, video.layout, video.paper);
    AddFillOptions(*videoApp, video.answers, video.answersSet, video.number, video.numberSet);
    videoApp->add_option("--level", video.level, "picture difficulty")
        ->check(CLI::IsMember({"clean", "normal", "hard"}))
        ->default_val("clean");
    // Length and rate multiply: the defaults ask for 6 x 30 = 180 frames, the largest values of
    // both for 600 x 120 = 72,000.
    videoApp->add_option("--seconds", video.seconds, "length")->check(NumberIn(0.1, 600))->default_val(6);
    videoApp->add_option("--fps", video.fps, "frames per second")->check(NumberIn(1, 120))->default_val(30);
    videoApp->add_option("--seed", video.seed, "random seed")
        ->check(WholeNumberIn(0, kLargestSeed))->default_val(1);
    videoApp->add_option("--out", video.out,
                         "video file: .avi (MJPG), or .y4m (raw I420, what a browser's fake camera plays)")
        ->required();
    // The check admits just these two texts; RunVideo still needs ParseSize to turn the chosen one
    // into numbers.
    videoApp->add_option("--size", video.size, "frame size: 640x480 or 1280x720")
        ->check(CLI::IsMember({"640x480", "1280x720"}))
        ->default_val("640x480");

    ClassCommand klass;
    CLI::App* classApp = app.add_subcommand(
        "class", "write one photo per student of a simulated class answering one test");
    // No check is attached: RunClass refuses an empty key, other letters and a key longer than the
    // largest layout holds.
    classApp->add_option("--key", klass.key, "answer key, one letter A-E per question")->required();
    classApp->add_option("--students", klass.students, "students in the class")
        ->check(WholeNumberIn(1, 1000))
        ->default_val(40);
    classApp->add_option("--misleading-every", klass.misleadingEvery,
                         "every n-th question draws its able students to a wrong letter (0: none)")
        ->check(WholeNumberIn(0, 40))
        ->default_val(0);
    classApp->add_option("--level", klass.level, "picture difficulty")
        ->check(CLI::IsMember({"clean", "normal", "hard"}))
        ->default_val("normal");
    classApp->add_option("--seed", klass.seed, "random seed")
        ->check(WholeNumberIn(0, kLargestSeed))->default_val(1);
    classApp->add_option("--out", klass.out, "folder to write the photos into")->required();

    // All options must be registered before this call, and parsed() is meaningful only after it.
    // --help and --version also end here, with 0, so no command runs for them.
    if (auto code = zenvor::cli::ParseOrExit(app, argc, argv)) return *code;
    // A file system or library failure ends the command with its message, never an abort.
    try {
        // One subcommand was named, so at most one of these tests holds and their order does not
        // matter. When all four fail, video is the one left.
        if (classApp->parsed()) return RunClass(klass);
        if (blankApp->parsed()) return RunBlank(blank);
        if (stackApp->parsed()) return RunStack(stack);
        if (photoApp->parsed()) return RunPhoto(photo);
        return RunVideo(video);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zenvor-form: %s\n", e.what());
        return 1;
    }
}
