/*
 * Fills the charts screen in one pass from the shared state. The constructor loads the layout and
 * keeps pointers to its widgets; start() has ComputeChart turn the state into finished texts and
 * bar values and copies them over. Nothing is requested here, so the averages shown are those
 * mydata holds when the screen starts.
 */
#include "results/charts/chart_scene.h"

#include "results/charts/chart_values.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::charts {

grafik::grafik(const Services& services) : Scene(services) {
    // Comes before the lookups below, which need the widgets of this layout.
    useLayout(kSceneName);
    slGenel = &widget<Slider>("slGenel");
    slIl = &widget<Slider>("slIl");
    slIlce = &widget<Slider>("slIlce");
    slOgrenci = &widget<Slider>("slOgrenci");
    txtBaslik = &widget<Label>("txtBaslik");
    txtTest = &widget<Label>("txtTest");
    txtGenelKatilim = &widget<Label>("txtGenelKatilim");
    txtIlKatilim = &widget<Label>("txtIlKatilim");
    txtIlceKatilim = &widget<Label>("txtIlceKatilim");
    txtGenelOrtalama = &widget<Label>("txtGenelOrtalama");
    txtIlOrtalama = &widget<Label>("txtIlOrtalama");
    txtIlceOrtalama = &widget<Label>("txtIlceOrtalama");
    txtOgrenciOrtalama = &widget<Label>("txtOgrenciOrtalama");
    txtSoruSayisi = &widget<Label>("txtSoruSayisi");
    txtDogru = &widget<Label>("txtDogru");
    txtYanlis = &widget<Label>("txtYanlis");
    txtBos = &widget<Label>("txtBos");
    txtNet = &widget<Label>("txtNet");
    handle("geri", [this] { geri(); });
}

void grafik::start() {
    const MyData& state = mydata();
    // An empty optional is passed as a null pointer, because dereferencing it would be undefined;
    // the titles then stay empty and the bars at 0.
    const ChartValues v = ComputeChart(state.test ? &*state.test : nullptr, state.dogru, state.yanlis, state.bos,
                                       state.siralamaVeri);
    txtBaslik->text = v.baslik;
    txtTest->text = v.test;
    txtGenelKatilim->text = v.genelKatilim;
    txtIlKatilim->text = v.ilKatilim;
    txtIlceKatilim->text = v.ilceKatilim;
    txtSoruSayisi->text = v.soruSayisi;
    setText("ortalamaBaslik", v.ortalamaBaslik);
    txtDogru->text = v.dogru;
    txtYanlis->text = v.yanlis;
    txtBos->text = v.bos;
    txtNet->text = v.net;
    // The student has no average, so the net stands beside the three fetched averages.
    txtOgrenciOrtalama->text = v.net;
    // The notice is blanked when a test is chosen and is not the not-found one. The optional is
    // tested first, which keeps the dereference after it valid.
    setText("emptyState", state.test && state.test->test_no != Test::notFound().test_no ? "" : texts::kNoResultYet);
    txtGenelOrtalama->text = v.genelOrtalama;
    txtIlOrtalama->text = v.ilOrtalama;
    txtIlceOrtalama->text = v.ilceOrtalama;
    slGenel->value = v.slGenel;
    slIl->value = v.slIl;
    slIlce->value = v.slIlce;
    slOgrenci->value = v.slOgrenci;
}

void grafik::geri() { loadScene("sonuc"); }

void grafik::onBackKey() {
    if (!goBack()) geri();
}

void RegisterChartScene(SceneRegistry& registry) { registry.add<grafik>(kSceneName); }

}  // namespace zenvor::charts
