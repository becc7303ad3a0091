#include "analysis/item_analysis.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

namespace zenvor::analysis {
namespace {

// Five students, four questions, key ABCD. Items right (1) or not (0):
//
//   student  answers  q1 q2 q3 q4  score
//   s1       ABCD      1  1  1  1    4
//   s2       ABCA      1  1  1  0    3
//   s3       AB*D      1  1  0  1    3   (double mark on q3)
//   s4       ACBD      1  0  0  1    2
//   s5       " CBD"    0  0  0  1    1   (q1 blank)
//
// Scores 4 3 3 2 1: mean 13/5 = 2.6; deviations 1.4 .4 .4 -.6 -1.6, squares sum
// 5.2, variance 5.2/5 = 1.04, spread sqrt(1.04) = 1.0198.
// Shares right p: .8 .6 .4 .8; p(1-p): .16 .24 .24 .16, sum .80.
// KR-20 = 4/3 * (1 - .80/1.04) = 4/3 * .24/1.04 = 4/13 = 0.3077.
// Point-biserial (M1 - M0) / spread * sqrt(pq):
//   q1: M1 = 12/4 = 3,   M0 = 1:        2      / 1.0198 * .4     = 0.7845
//   q2: M1 = 10/3,       M0 = 3/2:      1.8333 / 1.0198 * .48990 = 0.8807
//   q3: M1 = 7/2,        M0 = 6/3 = 2:  1.5    / 1.0198 * .48990 = 0.7206
//   q4: M1 = 10/4 = 2.5, M0 = 3:       -0.5    / 1.0198 * .4     = -0.1961
// Groups: 27% of 5 = 1.35, one student each: upper s1 (4), lower s5 (1).
// Discrimination: q1 1-0 = 1, q2 1-0 = 1, q3 1-0 = 1, q4 1-1 = 0.
std::vector<GradedSheet> HandClass() {
    return {{"s1.png", "11", "ABCD", 4, 100}, {"s2.png", "12", "ABCA", 3, 75},
            {"s3.png", "13", "AB*D", 3, 75},  {"s4.png", "14", "ACBD", 2, 50},
            {"s5.png", "15", " CBD", 1, 25}};
}

TEST(ItemAnalysis, HandWorkedClassTestFigures) {
    const ItemAnalysis a = AnalyseItems("ABCD", HandClass());
    EXPECT_EQ(a.test.students, 5);
    EXPECT_EQ(a.test.questions, 4);
    EXPECT_DOUBLE_EQ(a.test.mean, 2.6);
    EXPECT_NEAR(a.test.spread, 1.0198039, 1e-6);
    EXPECT_EQ(a.test.lowest, 1);
    EXPECT_EQ(a.test.highest, 4);
    EXPECT_DOUBLE_EQ(a.test.meanPuan, 65);
    EXPECT_EQ(a.test.histogram, (std::vector<int>{0, 1, 1, 2, 1}));
    ASSERT_TRUE(a.test.kr20);
    EXPECT_NEAR(*a.test.kr20, 4.0 / 13.0, 1e-9);
    EXPECT_EQ(a.test.groupSize, 1);
}

TEST(ItemAnalysis, HandWorkedClassQuestions) {
    struct Row {
        double share, discrimination, pointBiserial;
        std::array<int, 5> chosen;
        int blank, doubleMark;
    };
    const Row rows[] = {
        {0.8, 1, 0.7844645, {4, 0, 0, 0, 0}, 1, 0},
        {0.6, 1, 0.8807048, {0, 3, 2, 0, 0}, 0, 0},
        {0.4, 1, 0.7205767, {0, 2, 2, 0, 0}, 0, 1},
        {0.8, 0, -0.1961161, {1, 0, 0, 4, 0}, 0, 0},
    };
    const ItemAnalysis a = AnalyseItems("ABCD", HandClass());
    ASSERT_EQ(a.questions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("question " + std::to_string(i + 1));
        const QuestionStats& q = a.questions[i];
        EXPECT_EQ(q.number, static_cast<int>(i) + 1);
        EXPECT_EQ(q.key, "ABCD"[i]);
        EXPECT_DOUBLE_EQ(q.shareRight, rows[i].share);
        ASSERT_TRUE(q.discrimination && q.pointBiserial);
        EXPECT_DOUBLE_EQ(*q.discrimination, rows[i].discrimination);
        EXPECT_NEAR(*q.pointBiserial, rows[i].pointBiserial, 1e-6);
        EXPECT_EQ(q.chosen, rows[i].chosen);
        EXPECT_EQ(q.blank, rows[i].blank);
        EXPECT_EQ(q.doubleMark, rows[i].doubleMark);
    }
}

TEST(ItemAnalysis, RankingSharesPlacesOnEqualScores) {
    const ItemAnalysis a = AnalyseItems("ABCD", HandClass());
    ASSERT_EQ(a.ranking.size(), 5u);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "11"}, {2, "12"}, {2, "13"}, {4, "14"}, {5, "15"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(a.ranking[i].rank, expected[i].first) << "row " << i;
        EXPECT_EQ(a.ranking[i].studentNo, expected[i].second) << "row " << i;
    }
    // s5: one right, q1 blank, two wrong letters.
    EXPECT_EQ(a.ranking[4].right, 1);
    EXPECT_EQ(a.ranking[4].blank, 1);
    EXPECT_EQ(a.ranking[4].wrong, 2);
    // s3's double mark is wrong, not blank.
    EXPECT_EQ(a.ranking[2].wrong, 1);
    EXPECT_EQ(a.ranking[2].blank, 0);
}

TEST(ItemAnalysis, UpperAndLowerGroupsAreTheOuter27PercentOfTheClass) {
    // Ten students; student s marks B on the first s questions and A on the rest, so
    // question q (0-based) is right for the students s <= q. Groups of round(2.7) = 3:
    // upper s = 0, 1, 2; lower s = 7, 8, 9.
    const std::string key = "AAAAAAAAAA";
    std::vector<GradedSheet> sheets;
    for (int s = 0; s < 10; ++s)
        sheets.push_back({"", std::to_string(s), std::string(s, 'B') + std::string(10 - s, 'A'),
                          0, 10.0 * (10 - s)});
    const ItemAnalysis a = AnalyseItems(key, sheets);
    EXPECT_EQ(a.test.groupSize, 3);
    // Question 5: right for s <= 4, all of the upper group, none of the lower.
    EXPECT_DOUBLE_EQ(*a.questions[4].discrimination, 1.0);
    // Question 1: right for s = 0 alone, one of the upper three.
    EXPECT_NEAR(*a.questions[0].discrimination, 1.0 / 3, 1e-12);
    // Question 10: right for everyone.
    EXPECT_DOUBLE_EQ(*a.questions[9].discrimination, 0.0);
    EXPECT_FALSE(a.questions[9].pointBiserial);  // no one wrong
}

// Key ABC, four students; s1 and s2 tie on the top score. A group of one (27% of 4)
// takes half of each:
//   student  answers  q1 q2 q3  score
//   s1       ABE       1  1  0    2
//   s2       EBC       0  1  1    2
//   s3       AEE       1  0  0    1
//   s4       EEE       0  0  0    0
// Upper group: s1 and s2 at 1/2 each; lower: s4. Discrimination q1 = .5 - 0,
// q2 = 1 - 0, q3 = .5 - 0, whichever of s1 and s2 comes first.
TEST(ItemAnalysis, StudentsTiedOnAGroupsEdgeShareItsPlace) {
    const std::vector<GradedSheet> forward = {
        {"", "1", "ABE"}, {"", "2", "EBC"}, {"", "3", "AEE"}, {"", "4", "EEE"}};
    const std::vector<GradedSheet> swapped = {forward[1], forward[0], forward[3], forward[2]};
    for (const auto* sheets : {&forward, &swapped}) {
        const ItemAnalysis a = AnalyseItems("ABC", *sheets);
        ASSERT_EQ(a.test.groupSize, 1);
        EXPECT_DOUBLE_EQ(*a.questions[0].discrimination, 0.5);
        EXPECT_DOUBLE_EQ(*a.questions[1].discrimination, 1.0);
        EXPECT_DOUBLE_EQ(*a.questions[2].discrimination, 0.5);
    }
}

// A class full of ties, read in several orders: every figure stays the same.
TEST(ItemAnalysis, FiguresDoNotDependOnTheOrderOfTheSheets) {
    const std::string key = "ABCDEABCDEABCDEABCDE";
    std::vector<GradedSheet> sheets;
    for (int s = 0; s < 23; ++s) {
        std::string answers = key;
        // Scores fall in steps of three students; who misses what differs within a step.
        for (int q = 0; q < s / 3 * 2; ++q) answers[(q * 7 + s) % key.size()] = ' ';
        sheets.push_back({"s" + std::to_string(s), std::to_string(s), answers});
    }
    const ItemAnalysis first = AnalyseItems(key, sheets);
    std::mt19937 shuffle(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("order " + std::to_string(round));
        std::vector<GradedSheet> reordered = sheets;
        if (round == 0)
            std::reverse(reordered.begin(), reordered.end());
        else
            std::shuffle(reordered.begin(), reordered.end(), shuffle);
        const ItemAnalysis a = AnalyseItems(key, reordered);
        for (std::size_t q = 0; q < key.size(); ++q) {
            SCOPED_TRACE("question " + std::to_string(q + 1));
            ASSERT_TRUE(a.questions[q].discrimination);
            EXPECT_NEAR(*a.questions[q].discrimination, *first.questions[q].discrimination, 1e-12);
            EXPECT_EQ(a.questions[q].pointBiserial.has_value(), first.questions[q].pointBiserial.has_value());
            if (a.questions[q].pointBiserial) {
                EXPECT_NEAR(*a.questions[q].pointBiserial, *first.questions[q].pointBiserial, 1e-12);
            }
        }
    }
}

TEST(ItemAnalysis, FiguresWithoutMeaningAreLeftOut) {
    struct Case {
        const char* name;
        std::string key;
        std::vector<GradedSheet> sheets;
        bool kr20, discrimination, pointBiserial;  // for question 1
    };
    const Case cases[] = {
        {"no sheets", "AB", {}, false, false, false},
        {"one sheet", "AB", {{"", "1", "AB"}}, false, false, false},
        {"equal scores", "AB", {{"", "1", "AC"}, {"", "2", "CB"}}, false, true, false},
        {"one question", "A", {{"", "1", "A"}, {"", "2", "B"}}, false, true, true},
        {"two spread", "AB", {{"", "1", "AB"}, {"", "2", "CC"}}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemAnalysis a = AnalyseItems(c.key, c.sheets);
        EXPECT_EQ(a.test.kr20.has_value(), c.kr20);
        EXPECT_EQ(a.questions[0].discrimination.has_value(), c.discrimination);
        EXPECT_EQ(a.questions[0].pointBiserial.has_value(), c.pointBiserial);
        for (const auto& q : a.questions) {
            if (q.pointBiserial) {
                EXPECT_TRUE(std::isfinite(*q.pointBiserial));
            }
        }
    }
}

TEST(ItemAnalysis, ShortAnswerTextCountsTheRestBlank) {
    const ItemAnalysis a = AnalyseItems("ABC", {{"", "1", "A"}});
    EXPECT_EQ(a.questions[1].blank, 1);
    EXPECT_EQ(a.questions[2].blank, 1);
    EXPECT_EQ(a.ranking[0].right, 1);
    EXPECT_EQ(a.ranking[0].blank, 2);
    EXPECT_EQ(a.ranking[0].wrong, 0);
}

TEST(ItemAnalysis, EmptyKeyIsACallersError) {
    EXPECT_THROW(AnalyseItems("", {}), std::invalid_argument);
}

}  // namespace
}  // namespace zenvor::analysis
