/*
 * Converts forms between bit masks and the reader's text, and makes random ones. Answers and
 * number columns hold one bit per filled bubble, so no bits read as a space, one as its symbol and
 * several as an asterisk. BlankForm sizes the answers that FormFromText and RandomForm then fill.
 * ApplyPencil runs after that, because it looks at the answers to decide which marks get a
 * darkness and where an erasure may lie; it never changes the answers.
 */
#include "form/filled_form.h"

#include <algorithm>
#include <bit>

namespace zenvor::form {
namespace {

constexpr std::string_view kLetters = "ABCDE";

// Two different options, varied by position so double marks do not all look alike.
std::uint8_t DoubleOptions(int question) {
    // The options lie 2 apart modulo 5, so they never coincide: question 4 gives 4 and 1, E and B.
    const int first = question % 5, second = (question + 2) % 5;
    return static_cast<std::uint8_t>((1 << first) | (1 << second));
}

std::uint16_t DoubleDigits(int column) {
    // The digits lie 4 apart modulo 10, so they always differ: column 2 gives 6 and 0.
    const int first = (column * 3) % 10, second = (column * 3 + 4) % 10;
    return static_cast<std::uint16_t>((1 << first) | (1 << second));
}

template <typename Bits>
char ReadingOf(Bits bits, std::string_view symbols) {
    if (bits == 0) return ' ';
    if (std::popcount(static_cast<unsigned>(bits)) > 1) return '*';
    // With a single bit left, its trailing zero count is the symbol's index: bits 4 gives index 2,
    // C. That bit must lie within `symbols`, since the index is unchecked.
    return symbols[std::countr_zero(static_cast<unsigned>(bits))];
}

}  // namespace

FilledForm BlankForm(const scan::Layout& layout) {
    FilledForm form;
    // Only the address is kept, so the layout must outlive the form.
    form.layout = &layout;
    form.answers.assign(layout.capacity, 0);
    return form;
}

std::optional<FilledForm> FormFromText(const scan::Layout& layout, std::string_view answers,
                                       std::string_view number) {
    if (answers.size() > static_cast<size_t>(layout.capacity) || number.size() > 5)
        return std::nullopt;
    FilledForm form = BlankForm(layout);
    // Text shorter than the capacity leaves the remaining questions blank.
    for (size_t q = 0; q < answers.size(); ++q) {
        const char c = answers[q];
        const size_t letter = kLetters.find(c);
        if (letter != std::string_view::npos) form.answers[q] = 1 << letter;
        else if (c == '*') form.answers[q] = DoubleOptions(static_cast<int>(q));
        else if (c != ' ') return std::nullopt;
    }
    for (size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c >= '0' && c <= '9') form.digits[i] = 1 << (c - '0');
        else if (c == '*') form.digits[i] = DoubleDigits(static_cast<int>(i));
        else if (c != ' ') return std::nullopt;
    }
    return form;
}

std::string AnswerText(const FilledForm& form) {
    std::string text;
    // Walks the capacity rather than the stored answers, so missing entries read as blank and the
    // length is always the layout's.
    for (int q = 0; q < form.layout->capacity; ++q)
        text += ReadingOf(q < static_cast<int>(form.answers.size()) ? form.answers[q] : 0, kLetters);
    return text;
}

std::string NumberText(const FilledForm& form) {
    std::string text;
    for (const std::uint16_t bits : form.digits) text += ReadingOf(bits, "0123456789");
    return text;
}

FilledForm RandomForm(const scan::Layout& layout, std::mt19937_64& random,
                      const RandomFillOptions& options) {
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> option(0, 4), digit(0, 9);
    FilledForm form = BlankForm(layout);
    for (int q = 0; q < layout.capacity; ++q) {
        // One roll picks the case by adjoining ranges: with the defaults, below 0.1 is blank, from
        // there to 0.16 double, the rest single.
        const double roll = chance(random);
        if (roll < options.blank) continue;
        if (roll < options.blank + options.doubleMark) {
            const int a = option(random);
            // An offset of 1 to 4 modulo 5 can't land on `a` again: a = 3 with a draw of 2 gives
            // 1.
            const int b = (a + 1 + std::uniform_int_distribution<int>(0, 3)(random)) % 5;
            form.answers[q] = static_cast<std::uint8_t>((1 << a) | (1 << b));
        } else {
            form.answers[q] = static_cast<std::uint8_t>(1 << option(random));
        }
    }
    for (int i = 0; i < 5; ++i) {
        const double roll = chance(random);
        // The fault chance is split evenly: with 0.1, a column is blank below 0.05 and doubled
        // from there to 0.1.
        if (roll < options.numberFault / 2) continue;
        if (roll < options.numberFault) {
            const int a = digit(random);
            const int b = (a + 1 + std::uniform_int_distribution<int>(0, 8)(random)) % 10;
            form.digits[i] = static_cast<std::uint16_t>((1 << a) | (1 << b));
        } else {
            form.digits[i] = static_cast<std::uint16_t>(1 << digit(random));
        }
    }
    return form;
}

PencilVariety PencilForLevel(std::string_view level) {
    // A level matching none of the names below keeps the struct's defaults.
    PencilVariety v;
    if (level == "faint") {
        v.darknessMin = 0.3, v.darknessMax = 0.6;
        v.markSpread = 0.15;
    } else if (level == "erased") {
        v.erasedBeside = 0.15;
        v.erasedAlone = 0.4;
    } else if (level == "rough") {
        v.darknessMin = 0.3;
        v.markSpread = 0.15;
        v.erasedBeside = 0.08;
        v.erasedAlone = 0.3;
    }
    return v;
}

void ApplyPencil(FilledForm& form, std::mt19937_64& random, const PencilVariety& v) {
    std::uniform_real_distribution<double> chance(0, 1);
    form.darkness = std::uniform_real_distribution<double>(v.darknessMin, v.darknessMax)(random);
    // Without spread or erasures only the sheet's darkness is drawn, so `random` advances no
    // further and DarknessOf falls back to that one value.
    if (v.markSpread <= 0 && v.erasedBeside <= 0 && v.erasedAlone <= 0) return;
    const int n = static_cast<int>(form.answers.size());
    form.optionDarkness.assign(n, {});
    form.residue.assign(n, {});
    std::uniform_int_distribution<int> other(1, 4), option(0, 4);
    for (int q = 0; q < n; ++q) {
        const unsigned bits = form.answers[q];
        // A pencil of 0.5 with spread 0.15 and a draw of 0.8 gives 0.5 * 1.09 = 0.545. The floor
        // of 0.05 matters because DarknessOf takes 0 as "no value of its own".
        for (int j = 0; j < 5; ++j)
            if (bits & (1u << j))
                form.optionDarkness[q][j] =
                    std::clamp(form.darkness * (1 + v.markSpread * (2 * chance(random) - 1)), 0.05, 1.0);
        // Drawn for every question, even if no erasure follows; skipping it would shift all later
        // draws for the same seed.
        const double left = form.darkness * (v.erasedMin + (v.erasedMax - v.erasedMin) * chance(random));
        // An offset of 1 to 4 keeps the residue off the filled option: C (2) with offset 4 gives
        // 1, B. Double marks get no residue.
        if (std::popcount(bits) == 1 && chance(random) < v.erasedBeside)
            form.residue[q][(std::countr_zero(bits) + other(random)) % 5] = left;
        else if (bits == 0 && chance(random) < v.erasedAlone)
            form.residue[q][option(random)] = left;
    }
}

}  // namespace zenvor::form
