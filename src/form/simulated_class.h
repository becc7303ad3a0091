#pragma once
// A simulated class answering one test: each student has an ability and each question
// a difficulty; the chance of the right answer rises with ability over difficulty
// (logistic), a wrong answer picks one of the other letters, and now and then a
// question is left blank or marked twice. A few questions can be made misleading
// (their most able students fall for one distractor), as a badly written item does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor::form {

struct ClassOptions {
    int students = 40;
    double blank = 0.04;          // chance of an unanswered question
    double doubleMark = 0.015;    // chance of two marks on a question
    int misleadingEvery = 0;      // every n-th question misleads (0: none)
};

struct SimulatedStudent {
    std::string answers;  // reader's text: a letter, "*" or " " per key letter
    std::string number;   // five digits
    double ability = 0;   // standard normal
};

// Deterministic from `seed`. Student numbers are distinct: 10001, 10002, ...
std::vector<SimulatedStudent> SimulateClass(std::string_view key, const ClassOptions& options,
                                            std::uint64_t seed);

}  // namespace zenvor::form
