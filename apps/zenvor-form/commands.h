#pragma once
// The three commands of zenvor-form, each from its parsed options to an exit code.
#include <cstdint>
#include <optional>
#include <string>

#include "cli_usage.h"

namespace zenvor::form {
struct FormGeometry;
}

namespace zenvor::formcli {

// Mark variants, sheet pixels; each one not given keeps the house form's value.
struct MarkOptions {
    std::optional<double> side;          // outer side of every mark (house: 40)
    std::optional<double> centre;        // side of the dark centre square (house: 16)
    std::optional<double> orientationY;  // y of the orientation mark's centre (house: -60)
};

// Applies the variants to `geometry`; the refusal naming value and limit, if any.
std::optional<cli::Refusal> ApplyMarkOptions(const MarkOptions& marks, form::FormGeometry& geometry);

struct BlankCommand {
    int layout = 20;              // 20, 30 or 40 questions
    std::string paper = "A4";     // A4 or A5
    std::string format;           // pdf or png; empty: from the extension of `out`
    std::string out;
    double dpi = 150;             // png only
    MarkOptions marks;
};

struct PhotoCommand {
    int layout = 20;
    std::string paper = "A4";
    std::string answers;          // reader's text: letter, " " or "*"; random when unset
    bool answersSet = false;
    std::string number;           // digit, " " or "*" per column; random when unset
    bool numberSet = false;
    std::string level = "normal";
    int frames = 1;
    std::uint64_t seed = 1;
    std::string out;              // folder
    std::string format = "png";   // png or jpg
    std::string size = "1280x720";
    double darkness = 0.9;
    MarkOptions marks;
};

struct VideoCommand {
    int layout = 20;
    std::string paper = "A4";
    std::string answers;
    bool answersSet = false;
    std::string number;
    bool numberSet = false;
    std::string level = "clean";
    double seconds = 6;
    double fps = 30;
    std::uint64_t seed = 1;
    std::string out;              // .avi
    std::string size = "640x480";
};

// A stack of filled forms as one PDF, a page each, as a document feeder delivers them.
struct StackCommand {
    std::string layouts = "mixed";  // 20, 30, 40, or mixed (the three in turn)
    std::string paper = "A4";
    int pages = 20;
    std::uint64_t seed = 1;
    std::string out;                // .pdf; the truth goes beside it as .json
};

// A class of students answering one test, one photo each (student-NN.png) and a
// key.txt with the key, for trying the class report.
struct ClassCommand {
    std::string key;              // one letter A-E per question; the layout holds it
    int students = 40;
    int misleadingEvery = 0;      // every n-th question misleads its able students
    std::string level = "normal";
    std::uint64_t seed = 1;
    std::string out;              // folder
};

int RunBlank(const BlankCommand& command);
int RunStack(const StackCommand& command);
int RunPhoto(const PhotoCommand& command);
int RunVideo(const VideoCommand& command);
int RunClass(const ClassCommand& command);

}  // namespace zenvor::formcli
