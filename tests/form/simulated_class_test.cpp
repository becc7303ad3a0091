/*
 * Judges the class simulator by its results alone: a fixed key of twenty questions goes into
 * SimulateClass with options and a seed, and the students that come out are compared with each
 * other and with the key. The first test runs the default options twice to check that a seed
 * repeats its class. The second takes 400 students and splits them at ability 0, so that averages
 * show the effect of ability. Answers and key are matched by position and must be equally long.
 */
#include "form/simulated_class.h"

#include <set>

#include <gtest/gtest.h>

namespace zenvor::form {
namespace {

const std::string kKey = "ABCDEDCBAEABCDEDCBAE";

// Questions from, from + step, ... that the student got right.
int Right(const SimulatedStudent& s, std::size_t from, std::size_t step) {
    int n = 0;
    for (std::size_t q = from; q < kKey.size(); q += step) n += s.answers[q] == kKey[q];
    return n;
}

TEST(SimulatedClass, TheSameSeedGivesTheSameClassOfDistinctStudents) {
    ClassOptions options;
    const auto a = SimulateClass(kKey, options, 7), b = SimulateClass(kKey, options, 7);
    ASSERT_EQ(a.size(), 40u);
    std::set<std::string> numbers;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].answers, b[i].answers);
        EXPECT_EQ(a[i].answers.size(), kKey.size());
        EXPECT_EQ(a[i].answers.find_first_not_of("ABCDE* "), std::string::npos);
        EXPECT_EQ(a[i].number.size(), 5u);
        numbers.insert(a[i].number);
    }
    // A set drops duplicates, so equal sizes mean that no two students share a number.
    EXPECT_EQ(numbers.size(), a.size());
    EXPECT_NE(SimulateClass(kKey, options, 8)[0].answers, a[0].answers);
}

TEST(SimulatedClass, AbleStudentsScoreMoreExceptOnMisleadingQuestions) {
    ClassOptions options;
    options.students = 400;
    options.misleadingEvery = 5;  // questions 5, 10, 15, 20
    const auto students = SimulateClass(kKey, options, 3);
    // Mean right on plain and misleading questions, above and below ability 0.
    double plainAbove = 0, plainBelow = 0, trickAbove = 0, trickBelow = 0;
    int above = 0, below = 0;
    for (const auto& s : students) {
        // Starting at index 4 in steps of 5 visits 4, 9, 14 and 19, which are questions 5, 10, 15
        // and 20.
        const int trick = Right(s, 4, 5);
        int plain = 0;
        for (std::size_t q = 0; q < kKey.size(); ++q) plain += (q + 1) % 5 != 0 && s.answers[q] == kKey[q];
        (s.ability > 0 ? plainAbove : plainBelow) += plain;
        (s.ability > 0 ? trickAbove : trickBelow) += trick;
        ++(s.ability > 0 ? above : below);
    }
    EXPECT_GT(plainAbove / above, plainBelow / below + 2);
    // The sign turns round here: on misleading questions the abler half must do worse.
    EXPECT_LT(trickAbove / above, trickBelow / below);
}

}  // namespace
}  // namespace zenvor::form
