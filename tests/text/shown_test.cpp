// Text from outside shown in a terminal message: one line, no escape sequence, no
// half character, and each character told apart by its number as people count.
#include <gtest/gtest.h>

#include "text/shown.h"

namespace zenvor::text {
namespace {

TEST(ShownOnTerminal, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"sheet-01.png", "sheet-01.png"},
        {"Öğrenci 3 (şube B).jpg", "Öğrenci 3 (şube B).jpg"},
        {"two\nlines", "two\\nlines"},
        {"tab\there\rback", "tab\\there\\rback"},
        {"red\x1b[31m", "red\\x1b[31m"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\xc2\\x9b31m"},  // U+009B, a CSI to some terminals
        {"caf\xe9", "caf\\xe9"},                   // Latin-1, not UTF-8
        {"cut \xc3", "cut \\xc3"},                 // half a character at the end
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"back\\slash", "back\\\\slash"},
        {"emoji \xf0\x9f\x93\x84", "emoji \xf0\x9f\x93\x84"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownOnTerminal(c.text), c.shown) << c.shown;
}

TEST(CharacterAt, CountsCharactersNotBytesAndShowsTheWholeOne) {
    const struct {
        std::string text;
        std::size_t at;
        std::size_t number;
        std::string shown;
    } cases[] = {
        {"ABX", 2, 3, "'X'"},
        {"AÄB", 1, 2, "'Ä'"},
        {"ÄÖX", 4, 3, "'X'"},
        {"A\nB", 1, 2, "'\\n'"},
        {"A\x1b", 1, 2, "'\\x1b'"},
        {"A\xff" "B", 1, 2, "byte 0xff"},
        {"\xff\xfeX", 2, 3, "'X'"},
    };
    for (const auto& c : cases) {
        const ShownCharacter shown = CharacterAt(c.text, c.at);
        EXPECT_EQ(shown.number, c.number) << c.shown;
        EXPECT_EQ(shown.shown, c.shown);
    }
}

}  // namespace
}  // namespace zenvor::text
