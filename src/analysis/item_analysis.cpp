#include "analysis/item_analysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace zenvor::analysis {
namespace {

// What a student marked on question q: the letter, '*', or ' ' (also past the text's end).
char MarkAt(const GradedSheet& sheet, std::size_t q) {
    return q < sheet.answers.size() ? sheet.answers[q] : ' ';
}

constexpr std::string_view kLetters = "ABCDE";

// rightness[s][q]: 1 when student s marked the key's letter alone on question q; a
// key character that is no option letter is never right.
std::vector<std::vector<int>> Rightness(std::string_view key,
                                        const std::vector<GradedSheet>& sheets) {
    std::vector<std::vector<int>> right(sheets.size(), std::vector<int>(key.size(), 0));
    for (std::size_t s = 0; s < sheets.size(); ++s)
        for (std::size_t q = 0; q < key.size(); ++q)
            right[s][q] = MarkAt(sheets[s], q) == key[q] &&
                          kLetters.find(key[q]) != std::string_view::npos;
    return right;
}

double Mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

double Variance(const std::vector<double>& values) {
    const double m = Mean(values);
    double sum = 0;
    for (double v : values) sum += (v - m) * (v - m);
    return values.empty() ? 0 : sum / values.size();
}

// Students by score, best first; equal scores keep the sheets' order.
std::vector<std::size_t> ByScore(const std::vector<double>& scores) {
    std::vector<std::size_t> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    return order;
}

int GroupSize(std::size_t students) {
    if (students < 2) return 0;
    return std::max(1, static_cast<int>(std::lround(0.27 * students)));
}

std::optional<double> PointBiserial(const std::vector<std::vector<int>>& right, std::size_t q,
                                    const std::vector<double>& scores, double spread) {
    std::vector<double> of1, of0;
    for (std::size_t s = 0; s < scores.size(); ++s) (right[s][q] ? of1 : of0).push_back(scores[s]);
    if (of1.empty() || of0.empty() || spread <= 0) return std::nullopt;
    const double p = static_cast<double>(of1.size()) / scores.size();
    return (Mean(of1) - Mean(of0)) / spread * std::sqrt(p * (1 - p));
}

std::optional<double> Discrimination(const std::vector<std::vector<int>>& right, std::size_t q,
                                     const std::vector<std::size_t>& byScore, int group) {
    if (group == 0) return std::nullopt;
    int upper = 0, lower = 0;
    for (int i = 0; i < group; ++i) {
        upper += right[byScore[i]][q];
        lower += right[byScore[byScore.size() - 1 - i]][q];
    }
    return static_cast<double>(upper - lower) / group;
}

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
    std::stable_sort(ranks.begin(), ranks.end(), [](const StudentRank& a, const StudentRank& b) {
        return a.puan != b.puan ? a.puan > b.puan : a.right > b.right;
    });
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
    const std::vector<std::size_t> byScore = ByScore(scores);
    for (std::size_t q = 0; q < key.size(); ++q) {
        QuestionStats stats;
        stats.number = static_cast<int>(q) + 1;
        stats.key = key[q];
        for (const auto& row : right) stats.right += row[q];
        stats.shareRight = sheets.empty() ? 0 : static_cast<double>(stats.right) / sheets.size();
        stats.discrimination = Discrimination(right, q, byScore, a.test.groupSize);
        stats.pointBiserial = PointBiserial(right, q, scores, a.test.spread);
        CountChoices(stats, sheets, q);
        a.questions.push_back(stats);
    }
    a.test.kr20 = Kr20(a.questions, a.test.spread * a.test.spread);
    a.ranking = Ranking(sheets, scores, key.size());
    return a;
}

}  // namespace zenvor::analysis
