/*
 * Scores every sheet against the key and derives the class, question and student figures from that
 * one 0/1 matrix. AnalyseItems builds the matrix and sums its rows into scores; Summary then gives
 * the spread and group size that the per-question figures need, and KR-20 comes after the question
 * loop because it reads the finished shares. Vectors indexed by student follow the order of the
 * sheets throughout, so only Ranking's own copies are sorted.
 */
#include "analysis/item_analysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace zenvor::analysis {
namespace {

// What a student marked on question q: the letter, '*', or ' ' (also past the text's end).
char MarkAt(const GradedSheet& sheet, std::size_t q) {
    // A short answer text is valid input, so the length is checked before indexing.
    return q < sheet.answers.size() ? sheet.answers[q] : ' ';
}

// A letter's position here is its index in QuestionStats::chosen, which has five places; the two
// must stay the same length and order.
constexpr std::string_view kLetters = "ABCDE";

// rightness[s][q]: 1 when student s marked the key's letter alone on question q; a
// key character that is no option letter is never right.
std::vector<std::vector<int>> Rightness(std::string_view key,
                                        const std::vector<GradedSheet>& sheets) {
    std::vector<std::vector<int>> right(sheets.size(), std::vector<int>(key.size(), 0));
    // Without the test against kLetters, a key character of ' ' or '*' would count every blank or
    // double mark as right. It also keeps right and blank apart, so that the subtraction in
    // Ranking cannot go below zero.
    for (std::size_t s = 0; s < sheets.size(); ++s)
        for (std::size_t q = 0; q < key.size(); ++q)
            right[s][q] = MarkAt(sheets[s], q) == key[q] &&
                          kLetters.find(key[q]) != std::string_view::npos;
    return right;
}

double Mean(const std::vector<double>& values) {
    // An empty class has mean 0, where the division would give NaN.
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

double Variance(const std::vector<double>& values) {
    const double m = Mean(values);
    double sum = 0;
    for (double v : values) sum += (v - m) * (v - m);
    return values.empty() ? 0 : sum / values.size();
}

int GroupSize(std::size_t students) {
    // Zero means no groups, and Discrimination then has no value. Otherwise 2 students give 0.54,
    // rounded to 1, and 30 give 8.1, rounded to 8. The result never exceeds the class, which
    // GroupWeights relies on when it indexes the edge score.
    if (students < 2) return 0;
    return std::max(1, static_cast<int>(std::lround(0.27 * students)));
}

// The gap between the mean scores of those right and those wrong, in units of the spread, scaled
// by the split. With scores 1, 2, 3, 4 and the upper two right: (3.5 - 1.5) / 1.118 * 0.5 = 0.894.
// The spread must be the one divided by N for this to equal the ordinary correlation.
std::optional<double> PointBiserial(const std::vector<std::vector<int>>& right, std::size_t q,
                                    const std::vector<double>& scores, double spread) {
    std::vector<double> of1, of0;
    for (std::size_t s = 0; s < scores.size(); ++s) (right[s][q] ? of1 : of0).push_back(scores[s]);
    // An empty side has no mean to compare, and a zero spread would be a division by zero.
    if (of1.empty() || of0.empty() || spread <= 0) return std::nullopt;
    const double p = static_cast<double>(of1.size()) / scores.size();
    return (Mean(of1) - Mean(of0)) / spread * std::sqrt(p * (1 - p));
}

// How much of each student belongs to the group of the `size` highest scores (or the
// lowest, with `upper` false): 1 above the group's edge, 0 beyond it, and the students
// tied on the edge score share the places left in equal parts, so that the sheets'
// order never decides who is in. The weights add up to `size`.
std::vector<double> GroupWeights(const std::vector<double>& scores, int size, bool upper) {
    std::vector<double> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    if (upper) std::reverse(sorted.begin(), sorted.end());
    std::vector<double> weights(scores.size(), 0.0);
    if (size <= 0 || scores.empty()) return weights;
    // For scores 9, 7, 7, 7, 3, 2, 1 and an upper group of 2, the edge is 7. One student is above
    // it and three are on it, so each of those three weighs (2 - 1) / 3 and the weights add up to
    // 2.
    const double edge = sorted[static_cast<std::size_t>(size) - 1];
    const auto inside = [&](double s) { return upper ? s > edge : s < edge; };
    const auto within = std::count_if(scores.begin(), scores.end(), inside);
    // At least 1, since the edge is itself one of the scores. Comparing doubles exactly works
    // because scores are whole numbers.
    const auto tied = std::count(scores.begin(), scores.end(), edge);
    const double share = static_cast<double>(size - within) / static_cast<double>(tied);
    for (std::size_t s = 0; s < scores.size(); ++s)
        weights[s] = inside(scores[s]) ? 1.0 : scores[s] == edge ? share : 0.0;
    return weights;
}

struct Groups {
    int size = 0;
    std::vector<double> upper, lower;  // weights per student
};

Groups MakeGroups(const std::vector<double>& scores, int size) {
    return {size, GroupWeights(scores, size, true), GroupWeights(scores, size, false)};
}

// Since each group's weights add up to its size, dividing by that size turns both sums into
// shares, and the result lies between -1 and 1. When all scores are equal both groups weigh
// everyone alike, which gives 0.
std::optional<double> Discrimination(const std::vector<std::vector<int>>& right, std::size_t q,
                                     const Groups& groups) {
    if (groups.size == 0) return std::nullopt;
    double upper = 0, lower = 0;
    for (std::size_t s = 0; s < right.size(); ++s) {
        upper += groups.upper[s] * right[s][q];
        lower += groups.lower[s] * right[s][q];
    }
    return (upper - lower) / groups.size;
}

// Each sheet raises exactly one count, so for a question they add up to the class size;
// ChoiceBarSvg depends on that to fill its width.
void CountChoices(QuestionStats& stats, const std::vector<GradedSheet>& sheets, std::size_t q) {
    for (const GradedSheet& sheet : sheets) {
        const char mark = MarkAt(sheet, q);
        if (const auto j = kLetters.find(mark); j != std::string_view::npos)
            ++stats.chosen[j];
        else if (mark == '*')
            ++stats.doubleMark;
        else
            ++stats.blank;
    }
}

std::optional<double> Kr20(const std::vector<QuestionStats>& questions, double variance) {
    const double k = static_cast<double>(questions.size());
    if (questions.size() < 2 || variance <= 0) return std::nullopt;
    double sumPq = 0;
    for (const QuestionStats& q : questions) sumPq += q.shareRight * (1 - q.shareRight);
    // Two questions that half the class gets right, always the same half, have scores 0 and 2 and
    // a variance of 1: 2 / 1 * (1 - 0.5 / 1) = 1. The figure can be negative when questions work
    // against each other.
    return k / (k - 1) * (1 - sumPq / variance);
}

std::vector<StudentRank> Ranking(const std::vector<GradedSheet>& sheets,
                                 const std::vector<double>& scores, std::size_t questions) {
    std::vector<StudentRank> ranks;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        StudentRank r;
        r.studentNo = sheets[s].studentNo;
        r.name = sheets[s].name;
        r.right = static_cast<int>(scores[s]);
        for (std::size_t q = 0; q < questions; ++q) r.blank += MarkAt(sheets[s], q) == ' ';
        r.wrong = static_cast<int>(questions) - r.right - r.blank;
        r.net = sheets[s].net;
        r.puan = sheets[s].puan;
        ranks.push_back(std::move(r));
    }
    // Items right only order the rows among equal `puan`; sheets equal in both keep their input
    // order because the sort is stable.
    std::stable_sort(ranks.begin(), ranks.end(), [](const StudentRank& a, const StudentRank& b) {
        return a.puan != b.puan ? a.puan > b.puan : a.right > b.right;
    });
    // Only `puan` decides a shared rank, so two students with 70 share it even if their right
    // counts differ. It reads the previous row's rank, so it has to run forwards after the sort.
    for (std::size_t i = 0; i < ranks.size(); ++i)
        ranks[i].rank = i > 0 && ranks[i].puan == ranks[i - 1].puan ? ranks[i - 1].rank
                                                                     : static_cast<int>(i) + 1;
    return ranks;
}

TestStats Summary(const std::vector<GradedSheet>& sheets, const std::vector<double>& scores,
                  std::size_t questions) {
    TestStats t;
    t.students = static_cast<int>(sheets.size());
    t.questions = static_cast<int>(questions);
    t.mean = Mean(scores);
    t.spread = std::sqrt(Variance(scores));
    // One place more than there are questions, because a score runs from 0 to all right and
    // indexes this directly.
    t.histogram.assign(questions + 1, 0);
    for (double s : scores) ++t.histogram[static_cast<std::size_t>(s)];
    if (!scores.empty()) {
        t.lowest = static_cast<int>(*std::min_element(scores.begin(), scores.end()));
        t.highest = static_cast<int>(*std::max_element(scores.begin(), scores.end()));
    }
    std::vector<double> puan;
    for (const GradedSheet& s : sheets) puan.push_back(s.puan);
    t.meanPuan = Mean(puan);
    t.groupSize = GroupSize(sheets.size());
    return t;
}

}  // namespace

ItemAnalysis AnalyseItems(std::string_view key, const std::vector<GradedSheet>& sheets) {
    if (key.empty()) throw std::invalid_argument("AnalyseItems: empty key");
    const auto right = Rightness(key, sheets);
    std::vector<double> scores;
    for (const auto& row : right) scores.push_back(std::accumulate(row.begin(), row.end(), 0));

    ItemAnalysis a;
    a.test = Summary(sheets, scores, key.size());
    const Groups groups = MakeGroups(scores, a.test.groupSize);
    for (std::size_t q = 0; q < key.size(); ++q) {
        QuestionStats stats;
        stats.number = static_cast<int>(q) + 1;
        stats.key = key[q];
        for (const auto& row : right) stats.right += row[q];
        stats.shareRight = sheets.empty() ? 0 : static_cast<double>(stats.right) / sheets.size();
        stats.discrimination = Discrimination(right, q, groups);
        stats.pointBiserial = PointBiserial(right, q, scores, a.test.spread);
        CountChoices(stats, sheets, q);
        a.questions.push_back(stats);
    }
    a.test.kr20 = Kr20(a.questions, a.test.spread * a.test.spread);
    a.ranking = Ranking(sheets, scores, key.size());
    return a;
}

}  // namespace zenvor::analysis
