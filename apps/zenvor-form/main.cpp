// zenvor-form: print blank answer forms; render simulated camera photos and videos
// of filled ones, with the reading each should give.
#include <CLI/CLI.hpp>

#include "commands.h"

namespace {

using namespace zenvor::formcli;

void AddSheetOptions(CLI::App& app, int& layout, std::string& paper) {
    app.add_option("--layout", layout, "questions on the form")
        ->check(CLI::IsMember({20, 30, 40}))
        ->default_val(20);
    app.add_option("--paper", paper, "paper size")->check(CLI::IsMember({"A4", "A5"}))->default_val("A4");
}

void AddFillOptions(CLI::App& app, std::string& answers, bool& answersSet, std::string& number,
                    bool& numberSet) {
    app.add_option_function<std::string>(
        "--answers", [&](const std::string& v) { answers = v, answersSet = true; },
        "one letter A-E, ' ' (blank) or '*' (double mark) per question; random when not given");
    app.add_option_function<std::string>(
        "--number", [&](const std::string& v) { number = v, numberSet = true; },
        "student number: a digit, ' ' or '*' per column (up to five); random when not given");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zenvor-form: printable answer forms and simulated photos of filled ones"};
    app.require_subcommand(1);

    BlankCommand blank;
    CLI::App* blankApp = app.add_subcommand("blank", "write a blank form as PDF or PNG");
    AddSheetOptions(*blankApp, blank.layout, blank.paper);
    blankApp->add_option("--format", blank.format, "file format")
        ->check(CLI::IsMember({"pdf", "png"}))
        ->default_val("pdf");
    blankApp->add_option("--out", blank.out, "file to write")->required();
    blankApp->add_option("--dpi", blank.dpi, "resolution of a PNG")->check(CLI::Range(30.0, 1200.0))->default_val(150);

    PhotoCommand photo;
    CLI::App* photoApp = app.add_subcommand(
        "photo", "write simulated camera frames of a filled form, each with a truth JSON");
    AddSheetOptions(*photoApp, photo.layout, photo.paper);
    AddFillOptions(*photoApp, photo.answers, photo.answersSet, photo.number, photo.numberSet);
    photoApp->add_option("--level", photo.level, "picture difficulty")
        ->check(CLI::IsMember({"clean", "normal", "hard"}))
        ->default_val("normal");
    photoApp->add_option("--frames", photo.frames, "frames of the hand-held sheet")
        ->check(CLI::Range(1, 10000))
        ->default_val(1);
    photoApp->add_option("--seed", photo.seed, "random seed: the same seed, the same frames")->default_val(1);
    photoApp->add_option("--out", photo.out, "folder to write the frames into")->required();
    photoApp->add_option("--format", photo.format, "frame file format")
        ->check(CLI::IsMember({"png", "jpg"}))
        ->default_val("png");
    photoApp->add_option("--size", photo.size, "frame size WIDTHxHEIGHT")->default_val("1280x720");
    photoApp->add_option("--darkness", photo.darkness, "pencil darkness 0..1")
        ->check(CLI::Range(0.0, 1.0))
        ->default_val(0.9);

    VideoCommand video;
    CLI::App* videoApp = app.add_subcommand(
        "video", "write an MJPG video of a hand-held sheet coming into view, with a truth JSON");
    AddSheetOptions(*videoApp, video.layout, video.paper);
    AddFillOptions(*videoApp, video.answers, video.answersSet, video.number, video.numberSet);
    videoApp->add_option("--level", video.level, "picture difficulty")
        ->check(CLI::IsMember({"clean", "normal", "hard"}))
        ->default_val("clean");
    videoApp->add_option("--seconds", video.seconds, "length")->check(CLI::Range(0.1, 600.0))->default_val(6);
    videoApp->add_option("--fps", video.fps, "frames per second")->check(CLI::Range(1.0, 120.0))->default_val(30);
    videoApp->add_option("--seed", video.seed, "random seed")->default_val(1);
    videoApp->add_option("--out", video.out, "video file (.avi)")->required();
    videoApp->add_option("--size", video.size, "frame size: 640x480 or 1280x720")
        ->check(CLI::IsMember({"640x480", "1280x720"}))
        ->default_val("640x480");

    ClassCommand klass;
    CLI::App* classApp = app.add_subcommand(
        "class", "write one photo per student of a simulated class answering one test");
    classApp->add_option("--key", klass.key, "answer key, one letter A-E per question")->required();
    classApp->add_option("--students", klass.students, "students in the class")
        ->check(CLI::Range(1, 1000))
        ->default_val(40);
    classApp->add_option("--misleading-every", klass.misleadingEvery,
                         "every n-th question draws its able students to a wrong letter (0: none)")
        ->check(CLI::NonNegativeNumber)
        ->default_val(0);
    classApp->add_option("--level", klass.level, "picture difficulty")
        ->check(CLI::IsMember({"clean", "normal", "hard"}))
        ->default_val("normal");
    classApp->add_option("--seed", klass.seed, "random seed")->default_val(1);
    classApp->add_option("--out", klass.out, "folder to write the photos into")->required();

    CLI11_PARSE(app, argc, argv);
    if (classApp->parsed()) return RunClass(klass);
    if (blankApp->parsed()) return RunBlank(blank);
    if (photoApp->parsed()) return RunPhoto(photo);
    return RunVideo(video);
}
