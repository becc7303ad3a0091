// What the charts show for given counts and ranking figures.
#include <gtest/gtest.h>

#include "results/charts/chart_values.h"

namespace zenvor::charts {
namespace {

// The key has 20 letters, one for each question, and its length is what the bars are measured
// against.
zenvor::Test TwentyQuestions() {
    return zenvor::Test{"201", "8", "Deneme 1", "Sayılar", "Matematik 8", "Matematik", "ABCDEABCDEABCDEABCDE"};
}

struct NetCase {
    const char* name;
    std::int32_t dogru, yanlis;
    const char* net;
    float bar;  // on 20 questions
};

TEST(ChartValues, NetCancelsOneCorrectForThreeWrong) {
    // Each wrong answer costs a third of a correct one: 12 - 3/3 = 11 and 11/20 is 55 percent.
    // With nothing right, 0 - 6/3 = -2 gives a bar value of -10, so negative results are not cut
    // off at zero.
    const std::vector<NetCase> cases = {
        {"12 correct 3 wrong", 12, 3, "11.00", 55.0f},
        {"12 correct 4 wrong", 12, 4, "10.67", 53.333336f},
        {"no wrong answer", 12, 0, "12.00", 60.0f},
        {"nothing right", 0, 6, "-2.00", -10.0f},
    };
    const zenvor::Test test = TwentyQuestions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The blank count makes up the rest of the 20 questions, and the empty ranking figures
        // leave only the net under test.
        const ChartValues v = ComputeChart(&test, c.dogru, c.yanlis, 20 - c.dogru - c.yanlis, {});
        EXPECT_EQ(v.net, c.net);
        EXPECT_FLOAT_EQ(v.slOgrenci, c.bar);
    }
}

TEST(ChartValues, LabelsAndAverageBars) {
    const zenvor::Test test = TwentyQuestions();
    SiralamaClass figures;
    figures.genelOrtalama = 9.5f;
    figures.ilOrtalama = 10.0f;
    // 12.125 is exact in binary, so it is a true tie at two decimals. Rounding ties to even would
    // show 12.12 where 12.13 is expected.
    figures.ilceOrtalama = 12.125f;
    // Participation figures are text and pass through as they are; "1.204" is not read as a number
    // or reformatted.
    figures.genelKatilim = "1.204";
    figures.ilKatilim = "37";
    figures.ilceKatilim = "4";
    const ChartValues v = ComputeChart(&test, 12, 3, 5, figures);

    EXPECT_EQ(v.baslik, "Matematik 8");
    EXPECT_EQ(v.test, "Deneme 1");
    EXPECT_EQ(v.genelKatilim, "1.204");
    EXPECT_EQ(v.ilKatilim, "37");
    EXPECT_EQ(v.ilceKatilim, "4");
    EXPECT_EQ(v.genelOrtalama, "9.50");
    EXPECT_EQ(v.ilOrtalama, "10.00");
    EXPECT_EQ(v.ilceOrtalama, "12.13");  // a half goes up, as on every screen
    EXPECT_EQ(v.soruSayisi, "20");
    EXPECT_EQ(v.ortalamaBaslik, "Ortalama netler (20 soru üzerinden)");
    EXPECT_EQ(v.dogru, "12");
    EXPECT_EQ(v.yanlis, "3");
    EXPECT_EQ(v.bos, "5");
    EXPECT_FLOAT_EQ(v.slGenel, 47.5f);
    EXPECT_FLOAT_EQ(v.slIl, 50.0f);
    // The bar uses the unrounded average: 12.125 / 20 * 100 = 60.625, while the rounded 12.13
    // would give 60.65.
    EXPECT_FLOAT_EQ(v.slIlce, 60.625f);
}

TEST(ChartValues, NoQuestionsLeavesEveryBarAtZero) {
    SiralamaClass figures;
    figures.genelOrtalama = 9.5f;
    const zenvor::Test missing = zenvor::Test::notFound();
    zenvor::Test noKey = TwentyQuestions();
    noKey.cevaplar.clear();
    // The const reference makes &empty a pointer to const like &missing. The braced list in the
    // loop needs one common type, which is also why the null pointer is cast.
    const zenvor::Test& empty = noKey;
    // No test, a not-found test and a test without a key must all count as zero questions, so that
    // no bar is divided by zero.
    for (const zenvor::Test* test : {static_cast<const zenvor::Test*>(nullptr), &missing, &empty}) {
        const ChartValues v = ComputeChart(test, 3, 1, 0, figures);
        EXPECT_EQ(v.soruSayisi, "0");
        EXPECT_EQ(v.ortalamaBaslik, "Ortalama netler");
        EXPECT_EQ(v.slGenel, 0.0f);
        EXPECT_EQ(v.slOgrenci, 0.0f);
        // The net needs no question count: 3 - 1/3 = 2.67 is still shown while the bars stay at
        // zero.
        EXPECT_EQ(v.net, "2.67");
        EXPECT_EQ(v.genelOrtalama, "9.50");
    }
}

}  // namespace
}  // namespace zenvor::charts
