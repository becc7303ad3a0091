// The charts screen reads the state when it starts and leads back to the review.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "results/charts/chart_scene.h"
#include "state/mydata.h"

namespace zenvor::charts {
namespace {

// Takes the place of the review screen, so the back button has a registered scene to lead to
// without the real one being built.
class Stub final : public Scene {
public:
    using Scene::Scene;
};

class ChartScreen : public ::testing::Test {
protected:
    ChartScreen() {
        // The state is shared by the whole process, so it is reset before each test; otherwise
        // values from an earlier test would remain.
        ResetMyData(Settings{});
        RegisterChartScene(host.registry);
        host.registry.add<Stub>("sonuc");
        MyData& s = mydata();
        s.test = zenvor::Test{"201", "8", "Deneme 1", "Sayılar", "Matematik 8", "Matematik", "ABCDEABCDEABCDEABCDE"};
        s.dogru = 12;
        s.yanlis = 4;
        s.bos = 4;
        s.net = "11.00";  // the review's net; the charts compute their own
        // The averages arrive as JSON numbers and the participation figures as strings. The labels
        // show the first with two decimals and the second unchanged.
        s.siralamaVeri = SiralamaClass::CreateFromJSON(
            R"({"genelOrtalama":9.5,"ilOrtalama":10,"ilceOrtalama":12.25,"genelKatilim":"40","ilKatilim":"3","ilceKatilim":"2"})");
    }
    grafik& chart() { return host.scene<grafik>(); }
    HeadlessHost host;
};

TEST_F(ChartScreen, FillsEveryLabelAndBarFromTheState) {
    // The constructor has already filled the state and registered both scenes. That has to come
    // first, as the screen reads the state when it starts.
    host.start("grafik");
    grafik& g = chart();
    EXPECT_EQ(g.txtBaslik->text, "Matematik 8");
    EXPECT_EQ(g.txtTest->text, "Deneme 1");
    EXPECT_EQ(g.txtGenelKatilim->text, "40");
    EXPECT_EQ(g.txtIlKatilim->text, "3");
    EXPECT_EQ(g.txtIlceKatilim->text, "2");
    EXPECT_EQ(g.txtGenelOrtalama->text, "9.50");
    EXPECT_EQ(g.txtIlOrtalama->text, "10.00");
    EXPECT_EQ(g.txtIlceOrtalama->text, "12.25");
    EXPECT_EQ(g.txtSoruSayisi->text, "20");
    EXPECT_EQ(g.txtDogru->text, "12");
    EXPECT_EQ(g.txtYanlis->text, "4");
    EXPECT_EQ(g.txtBos->text, "4");
    // 12 - 4/3 = 10.67, and not the "11.00" put in the state, so the chart's own calculation is
    // what shows.
    EXPECT_EQ(g.txtNet->text, "10.67");
    EXPECT_EQ(g.txtOgrenciOrtalama->text, "10.67");
    // A bar is the average as a percentage of the 20 questions: 9.5 / 20 * 100 = 47.5.
    EXPECT_DOUBLE_EQ(g.slGenel->value, 47.5);
    EXPECT_DOUBLE_EQ(g.slIl->value, 50.0);
    EXPECT_DOUBLE_EQ(g.slIlce->value, 61.25);
    // 10.6667 / 20 * 100 has no exact binary form, so this bar is compared at float precision,
    // while the three averages come out exact.
    EXPECT_FLOAT_EQ(static_cast<float>(g.slOgrenci->value), 53.333336f);
    for (Slider* s : {g.slGenel, g.slIl, g.slIlce, g.slOgrenci}) {
        EXPECT_EQ(s->min, 0);
        EXPECT_EQ(s->max, 100);
    }
}

TEST_F(ChartScreen, BackOpensTheReview) {
    host.start("grafik");
    ASSERT_TRUE(chart().tap("geriButton"));
    // The new scene is looked for after one more frame has run, not straight after the tap.
    host.runner().frames(1);
    EXPECT_EQ(host.engine().currentSceneName(), "sonuc");
}

}  // namespace
}  // namespace zenvor::charts
