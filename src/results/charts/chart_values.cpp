/*
 * Turns the counts, the chosen test and the fetched averages into values ready for display,
 * without touching widgets or shared state. QuestionCount gives the divisor, ChartNet the
 * student's net, and Percent puts that net and the three averages on one scale so that the four
 * bars can be compared.
 */
#include "results/charts/chart_values.h"

#include "text/decimal.h"

#include <charconv>

namespace zenvor::charts {
namespace {

// A test the catalogue does not have ("-1" in every field) has no questions.
std::size_t QuestionCount(const Test* test) {
    // The not-found test has text in cevaplar as well: without this check its "-1" would count as
    // two questions.
    if (test == nullptr || test->test_no == Test::notFound().test_no) return 0;
    return test->cevaplar.size();
}

float Percent(float value, std::size_t questions) {
    if (questions == 0) return 0;
    // A net of 8 over 20 questions gives 40.
    return value * 100.0f / static_cast<float>(questions);
}

}  // namespace

float ChartNet(std::int32_t dogru, std::int32_t yanlis) {
    const auto correct = static_cast<float>(dogru);
    if (yanlis == 0) return correct;
    // The conversion to float comes before the division, so 4 wrong answers take off about 1.33
    // and not 1; 10 correct and 6 wrong give 8.
    return correct - static_cast<float>(yanlis) / 3.0f;
}

ChartValues ComputeChart(const Test* test, std::int32_t dogru, std::int32_t yanlis, std::int32_t bos,
                         const SiralamaClass& figures) {
    const std::size_t n = QuestionCount(test);
    const float net = ChartNet(dogru, yanlis);
    ChartValues v;
    if (test != nullptr) {
        v.baslik = test->kitap_adi;
        v.test = test->test_adi;
    }
    v.genelKatilim = figures.genelKatilim;
    v.ilKatilim = figures.ilKatilim;
    v.ilceKatilim = figures.ilceKatilim;
    v.genelOrtalama = text::TwoDecimals(figures.genelOrtalama);
    v.ilOrtalama = text::TwoDecimals(figures.ilOrtalama);
    v.ilceOrtalama = text::TwoDecimals(figures.ilceOrtalama);
    v.soruSayisi = std::to_string(n);
    // The figures are nets; the bars show them against the question count.
    v.ortalamaBaslik = n > 0 ? "Ortalama netler (" + v.soruSayisi + " soru üzerinden)" : "Ortalama netler";
    v.dogru = std::to_string(dogru);
    v.yanlis = std::to_string(yanlis);
    v.bos = std::to_string(bos);
    v.net = text::TwoDecimals(net);
    v.slGenel = Percent(figures.genelOrtalama, n);
    v.slIl = Percent(figures.ilOrtalama, n);
    v.slIlce = Percent(figures.ilceOrtalama, n);
    // Uses the net itself, not the two-decimal text in v.net.
    v.slOgrenci = Percent(net, n);
    return v;
}

}  // namespace zenvor::charts
