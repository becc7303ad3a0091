#pragma once
// What a student put on a form: the marked bubbles and how dark the pencil was.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scan/reader/layout.h"

namespace zenvor::form {

struct FilledForm {
    const scan::Layout* layout = &scan::kLayouts[0];
    std::vector<std::uint8_t> answers;     // per question, bit j set: option j (A..E) filled
    std::array<std::uint16_t, 5> digits{}; // per number column, bit d set: digit d filled
    double darkness = 0.9;                 // pencil: 0 leaves the paper, 1 the darkest graphite
    double fillScale = 1.0;                // filled disc diameter as a part of the printed bubble
    // Per question and option, a pencil of its own (a faint mark, an erased one's
    // residue); 0, or a question past the list's end: `darkness`.
    std::vector<std::array<double, 5>> optionDarkness;
    // Per question and option, the darkness an erased mark left behind (0: nothing). An
    // option that is also filled shows its fill; the reading of the form is unchanged.
    std::vector<std::array<double, 5>> residue;

    double DarknessOf(int question, int option) const {
        if (question < static_cast<int>(optionDarkness.size()) && optionDarkness[question][option] > 0)
            return optionDarkness[question][option];
        return darkness;
    }
};

// A blank form of the layout (every answer and number column empty).
FilledForm BlankForm(const scan::Layout& layout);

// The form whose reading would be `answers` and `number` in the reader's text:
// a letter, " " for blank, "*" for a double mark (two bubbles: the letter's
// question picks them so sheets differ); number: a digit, " " or "*" per column.
// Answers beyond the layout's capacity, or other characters, give nullopt.
std::optional<FilledForm> FormFromText(const scan::Layout& layout, std::string_view answers,
                                       std::string_view number);

// What the reader should return: one character per question of the layout
// ("A".."E", "*", " "), and the five-character untrimmed number text.
std::string AnswerText(const FilledForm& form);
std::string NumberText(const FilledForm& form);

// A random student: mostly single answers, some blanks and double marks, and now
// and then a blank or doubled number column.
struct RandomFillOptions {
    double blank = 0.1;        // chance of an unanswered question
    double doubleMark = 0.06;  // chance of two marks on a question
    double numberFault = 0.1;  // chance per number column of a blank or double column
};
FilledForm RandomForm(const scan::Layout& layout, std::mt19937_64& random,
                      const RandomFillOptions& options = {});

// How the pencil goes on a random student's sheet beyond the answers themselves: how
// dark the sheet's pencil is, how much each mark differs from it, and marks rubbed out.
struct PencilVariety {
    double darknessMin = 0.6;   // the sheet's pencil, drawn uniformly
    double darknessMax = 1.0;
    double markSpread = 0;      // ± part of the pencil by which each answer mark differs
    double erasedBeside = 0;    // chance per single answer of an erased mark on another option
    double erasedAlone = 0;     // chance per unanswered question of an erased mark on it
    double erasedMin = 0.10;    // what an erasure leaves, as a part of the sheet's pencil
    double erasedMax = 0.25;
};

// The pencil of a simulator level: "faint" a light hand (30-60 % darkness), "erased"
// rubbed-out marks at 10-25 % of the pencil, "rough" both; the others firm pencil only.
PencilVariety PencilForLevel(std::string_view level);

// Draws the sheet's darkness and then, only for what `variety` asks beyond that, each
// mark's own darkness and the erased marks' residues.
void ApplyPencil(FilledForm& form, std::mt19937_64& random, const PencilVariety& variety);

}  // namespace zenvor::form
