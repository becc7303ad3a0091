#pragma once
// Item analysis of a class: from the sheets read against one key to the figures a
// teacher reads to judge the test itself. Items are scored 1 (the key's letter,
// alone) or 0 (anything else: another letter, a blank, a double mark); a student's
// score is the number of items right. Spreads and variances are those of the
// class itself (divided by N, not N - 1), as KR-20 and the point-biserial take them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvor::analysis {

struct GradedSheet {
    std::string name;       // where the sheet came from (file name); shown when no number
    std::string studentNo;  // as read; may be empty
    std::string answers;    // as read: a letter A-E, "*" (double mark) or " " per question
    double net = 0;         // as graded by the test's rule
    double puan = 0;        // score out of 100, as graded
};

struct QuestionStats {
    int number = 0;                    // 1-based
    char key = ' ';                    // the key's letter
    int right = 0;                     // students who marked the key's letter alone
    double shareRight = 0;             // right / students (the item's facility)
    std::optional<double> discrimination;  // share right in the upper group minus the lower;
                                           // none with fewer than two students
    std::optional<double> pointBiserial;   // item against score; none when everyone (or
                                           // no one) is right or all scores are equal
    std::array<int, 5> chosen{};       // students who marked A..E alone
    int blank = 0;                     // no mark
    int doubleMark = 0;                // two or more marks
};

struct StudentRank {
    int rank = 0;           // 1-based; equal scores out of 100 share a rank (1, 2, 2, 4)
    std::string studentNo;
    std::string name;
    int right = 0;
    int wrong = 0;          // other letters and double marks
    int blank = 0;
    double net = 0;
    double puan = 0;
};

struct TestStats {
    int students = 0;
    int questions = 0;
    double mean = 0;                // of the scores (items right)
    double spread = 0;              // standard deviation of the scores
    int lowest = 0;
    int highest = 0;
    double meanPuan = 0;
    std::vector<int> histogram;     // students per score 0..questions
    std::optional<double> kr20;     // none with fewer than two items or equal scores
    int groupSize = 0;              // students in each of the upper and lower groups
};

struct ItemAnalysis {
    TestStats test;
    std::vector<QuestionStats> questions;  // one per key letter, in order
    std::vector<StudentRank> ranking;      // best first
};

// The upper and lower groups are the 27 % of the class (rounded, at least one) with
// the highest and lowest scores; the students tied on a group's edge score share its
// last places in equal parts, so the figures do not depend on the sheets' order. A sheet's
// answer text shorter than the key counts the missing questions blank. An empty
// key is a caller's error (std::invalid_argument); no sheets give zero counts.
ItemAnalysis AnalyseItems(std::string_view key, const std::vector<GradedSheet>& sheets);

}  // namespace zenvor::analysis
