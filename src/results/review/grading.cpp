/*
 * Grades a list of answers against a key with one character per question. GradeAnswers() sorts
 * each pair through SignOf() into right, wrong or blank, and ReviewNet() turns the counts into a
 * net. KeyOf() gives an empty key for the not-found test, so grading against it counts nothing.
 */
#include "results/review/grading.h"

#include <charconv>

namespace zenvor::review {

bool IsBlank(std::string_view answer) {
    return answer.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

Sign SignOf(std::string_view answer, char keyLetter) {
    if (IsBlank(answer)) return Sign::Bos;
    // Blank answers have been taken out above, so a space is not counted as wrong. An answer of
    // several characters, such as "AB", is wrong even when it starts with the key letter.
    if (answer.size() == 1 && answer[0] == keyLetter) return Sign::Dogru;
    return Sign::Yanlis;
}

std::string_view SignPicture(Sign sign) {
    switch (sign) {
        case Sign::Dogru: return "UI/dogru";
        case Sign::Yanlis: return "UI/yanlis";
        case Sign::Bos: return "UI/bos";
    }
    return "UI/bos";
}

Grade GradeAnswers(const std::vector<std::string>& answers, std::string_view key) {
    Grade grade;
    // Ends with the shorter of the two, which keeps both indexes valid.
    for (std::size_t i = 0; i < answers.size() && i < key.size(); ++i) {
        switch (SignOf(answers[i], key[i])) {
            case Sign::Dogru: ++grade.dogru; break;
            case Sign::Yanlis: ++grade.yanlis; break;
            case Sign::Bos: ++grade.bos; break;
        }
    }
    return grade;
}

float ReviewNet(const Grade& grade) {
    const auto correct = static_cast<float>(grade.dogru);
    if (grade.yanlis == 0) return correct;
    // 10 right and 2 wrong give 9.5.
    return correct - 0.25f * static_cast<float>(grade.yanlis);
}

std::string_view KeyOf(const Test& test) {
    if (test.test_no == Test::notFound().test_no) return {};
    return test.cevaplar;
}

std::string JoinAnswers(const std::vector<std::string>& answers) {
    std::string joined;
    for (const auto& a : answers) joined += a;
    return joined;
}

}  // namespace zenvor::review
