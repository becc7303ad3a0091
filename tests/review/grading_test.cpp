// Grading an answer list against a key: the counts, the net rule and its text.
#include <gtest/gtest.h>

#include "results/review/grading.h"
#include "text/decimal.h"

namespace zenvor::review {
namespace {

// Checks grading from the answer list to the text on the screen. GradeAnswers pairs each answer
// with the key letter at the same position and counts right, wrong and blank; ReviewNet takes a
// quarter of a point off for each wrong answer, and TwoDecimals turns the net into text. The sign,
// join and key helpers are checked on their own, and no state passes between the tests.
std::vector<std::string> Answers(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

struct GradeCase {
    const char* name;
    std::string key;
    std::vector<std::string> answers;
    Grade expected;
    const char* net;
};

TEST(Grading, CountsAndNetTable) {
    // The expected counts stand in the order right, wrong, blank. In "mixed", A and C match, the
    // space is blank and the last A misses D, so the net is 2 - 1/4 = 1.75. Positions found in
    // only one of list and key count as nothing, not as blank.
    const std::vector<GradeCase> cases = {
        {"mixed", "ABCD", Answers({"A", " ", "C", "A"}), {2, 1, 1}, "1.75"},
        {"no wrong answer", "ABCDEABCDEAB", Answers({"A", "B", "C", "D", "E", "A", "B", "C", "D", "E", "A", "B"}),
         {12, 0, 0}, "12.00"},
        {"ten right five wrong", "AAAAAAAAAAAAAAA",
         Answers({"A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "B", "C", "D", "E", "B"}), {10, 5, 0}, "8.75"},
        {"star and odd texts are wrong", "ABC", Answers({"*", "AB", "c"}), {0, 3, 0}, "-0.75"},
        {"entries beyond the key are not counted", "AB", Answers({"A", "B", "C", " "}), {2, 0, 0}, "2.00"},
        {"fewer entries than the key", "ABCD", Answers({"A"}), {1, 0, 0}, "1.00"},
        {"all blank", "ABC", Answers({" ", " ", " "}), {0, 0, 3}, "0.00"},
        {"empty and all-blank texts are empty, not wrong", "ABCD", Answers({"A", "", "  ", "\t"}), {1, 0, 3}, "1.00"},
        {"no key", "", Answers({"A"}), {0, 0, 0}, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Grade g = GradeAnswers(c.answers, c.key);
        EXPECT_EQ(g.dogru, c.expected.dogru);
        EXPECT_EQ(g.yanlis, c.expected.yanlis);
        EXPECT_EQ(g.bos, c.expected.bos);
        // Comparing the text also fixes the sign and the trailing zeros, as in "-0.75" and
        // "12.00".
        EXPECT_EQ(text::TwoDecimals(ReviewNet(g)), c.net);
    }
}

TEST(Grading, SignsAndTheirPictures) {
    EXPECT_EQ(SignPicture(SignOf("A", 'A')), "UI/dogru");
    EXPECT_EQ(SignPicture(SignOf("B", 'A')), "UI/yanlis");
    EXPECT_EQ(SignPicture(SignOf("*", 'A')), "UI/yanlis");
    EXPECT_EQ(SignPicture(SignOf(" ", 'A')), "UI/bos");
    EXPECT_EQ(SignPicture(SignOf("", 'A')), "UI/bos");
}

TEST(Grading, AnswersJoinKeepingBlanks) {
    EXPECT_EQ(JoinAnswers(Answers({"A", " ", "C", "A"})), "A CA");
}

TEST(Grading, MissingTestHasNoKey) {
    EXPECT_EQ(KeyOf(zenvor::Test::notFound()), "");
    zenvor::Test t;
    t.test_no = "7";
    t.cevaplar = "ABC";
    EXPECT_EQ(KeyOf(t), "ABC");
}

}  // namespace
}  // namespace zenvor::review
