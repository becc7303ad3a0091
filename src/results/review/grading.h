#pragma once
// Grading a hand-entered answer list against a catalogue test's key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/records.h"

namespace zenvor::review {

// How one question came out.
enum class Sign { Dogru, Yanlis, Bos };

struct Grade {
    std::int32_t dogru = 0;   // answers equal to the key's letter
    std::int32_t yanlis = 0;  // any other non-blank answer ("*", another letter, ...)
    std::int32_t bos = 0;     // blank answers
};

// True for an answer that is empty after trimming white space: the question is unanswered.
bool IsBlank(std::string_view answer);

// The sign of one answer against its key letter.
Sign SignOf(std::string_view answer, char keyLetter);

// The picture that shows a sign: "UI/dogru", "UI/yanlis" or "UI/bos".
std::string_view SignPicture(Sign sign);

// Counts the answers that have a key letter; answers beyond the key are not counted.
Grade GradeAnswers(const std::vector<std::string>& answers, std::string_view key);

// Four wrong answers cancel one correct answer, whatever the test; no wrong answer
// leaves the net at the number of correct ones.
float ReviewNet(const Grade& grade);

// The key to grade against: a test the catalogue does not have ("-1" in every field)
// has no questions, rather than the two letters of "-1".
std::string_view KeyOf(const Test& test);

// The answers joined without separator, a blank kept for every unanswered question.
std::string JoinAnswers(const std::vector<std::string>& answers);

}  // namespace zenvor::review
