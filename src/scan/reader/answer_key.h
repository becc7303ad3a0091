#pragma once
// An answer key as a person types it: one letter A to E per question, in either case.
#include <string>
#include <string_view>

namespace zenvor::scan {

struct KeyCheck {
    std::string key;    // the letters in capitals; empty when refused
    std::string error;  // why the key was refused, naming the letter or the length; empty if not
};

// Refuses any character other than A-E (either case) and more than `maxQuestions`
// letters; a shorter key is fine (it grades the first questions only).
KeyCheck CheckAnswerKey(std::string_view typed, int maxQuestions);

// The largest question count of any layout.
int LargestCapacity();

}  // namespace zenvor::scan
