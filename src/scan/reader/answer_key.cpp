/*
 * Checks a typed answer key character by character, then its length, and finds the largest
 * question count among the layouts.
 */
#include "scan/reader/answer_key.h"

#include <algorithm>

#include "scan/reader/layout.h"
#include "text/shown.h"

namespace zenvor::scan {

KeyCheck CheckAnswerKey(std::string_view typed, int maxQuestions) {
    KeyCheck check;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        // Only a to e are folded; an f stays as it is and fails the range test.
        const char upper = (c >= 'a' && c <= 'e') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'E') {
            const text::ShownCharacter shown = text::CharacterAt(typed, i);
            check.error = "character " + std::to_string(shown.number) + " is " + shown.shown +
                          "; a key holds only the letters A to E";
            // Drops the letters gathered before the bad one, so "ABX" leaves no partial key.
            check.key.clear();
            return check;
        }
        check.key += upper;
    }
    // By now every character is a letter, so the size equals the number of questions answered.
    if (static_cast<int>(typed.size()) > maxQuestions) {
        check.error = std::to_string(typed.size()) + " letters, more than the " +
                      std::to_string(maxQuestions) + " questions of the largest form";
        check.key.clear();
    }
    return check;
}

int LargestCapacity() {
    int largest = 0;
    for (const Layout& l : kLayouts) largest = std::max(largest, l.capacity);
    return largest;
}

}  // namespace zenvor::scan
