/*
 * Invents a class's answers to a given key. SimulateClass draws one difficulty per question, then
 * for each student an ability and, through Answer, one answer per question. All draws share one
 * seeded generator, so adding, removing or reordering a draw changes the results that follow for
 * the same seed.
 */
#include "form/simulated_class.h"

#include <cmath>
#include <random>

namespace zenvor::form {
namespace {

constexpr std::string_view kLetters = "ABCDE";

char OtherLetter(char key, std::mt19937_64& random) {
    std::uniform_int_distribution<int> pick(0, 3);
    std::string others;
    for (char c : kLetters)
        if (c != key) others += c;
    return others[pick(random)];
}

// The letter after the key: the distractor a misleading question draws the able to.
char Distractor(char key) {
    // E wraps round to A, and a key that is not one of the letters also gives A.
    const auto i = kLetters.find(key);
    return kLetters[(i == std::string_view::npos ? 0 : i + 1) % kLetters.size()];
}

double Logistic(double x) { return 1 / (1 + std::exp(-x)); }

char Answer(char key, double ability, double difficulty, bool misleading, const ClassOptions& o,
            std::mt19937_64& random) {
    std::uniform_real_distribution<double> u(0, 1);
    // One roll settles both rare cases: with the default chances, below 0.04 is blank and from
    // there to 0.055 is a double mark.
    const double roll = u(random);
    if (roll < o.blank) return ' ';
    if (roll < o.blank + o.doubleMark) return '*';
    // Equal ability and difficulty give 0.5; an ability one higher gives about 0.85.
    const double right = Logistic(1.7 * (ability - difficulty));
    if (misleading) {
        // The able fall for the distractor; the rest guess among all five letters.
        std::uniform_int_distribution<int> guess(0, 4);
        return u(random) < right ? Distractor(key) : kLetters[guess(random)];
    }
    return u(random) < right ? key : OtherLetter(key, random);
}

}  // namespace

std::vector<SimulatedStudent> SimulateClass(std::string_view key, const ClassOptions& o,
                                            std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> abilityOf(0, 1);
    std::uniform_real_distribution<double> difficultyOf(-1.5, 1.5);
    std::vector<double> difficulty;
    for (std::size_t q = 0; q < key.size(); ++q) difficulty.push_back(difficultyOf(random));

    std::vector<SimulatedStudent> students;
    for (int s = 0; s < o.students; ++s) {
        SimulatedStudent student;
        student.ability = abilityOf(random);
        for (std::size_t q = 0; q < key.size(); ++q) {
            // Counted from 1: with misleadingEvery at 5, the questions at q = 4 and 9 mislead.
            const bool misleading = o.misleadingEvery > 0 && (q + 1) % o.misleadingEvery == 0;
            student.answers += Answer(key[q], student.ability, difficulty[q], misleading, o, random);
        }
        student.number = std::to_string(10001 + s).substr(0, 5);
        students.push_back(std::move(student));
    }
    return students;
}

}  // namespace zenvor::form
