#pragma once
// The charts screen "grafik": the student's result next to the averages that the
// review's ranking request fetched, as labels and four bars.
#include "platform/engine/scene.h"
#include "platform/engine/scene_registry.h"

namespace zenvor::charts {

inline constexpr const char* kSceneName = "grafik";

class grafik : public Scene {
public:
    explicit grafik(const Services& services);

    void start() override;
    // Back to the screen the user came from (the review or the score calculator), else as "geri".
    void onBackKey() override;
    // Back to the result review.
    void geri();

    Slider* slGenel;
    Slider* slIl;
    Slider* slIlce;
    Slider* slOgrenci;
    Label* txtBaslik;
    Label* txtTest;
    Label* txtGenelKatilim;
    Label* txtIlKatilim;
    Label* txtIlceKatilim;
    Label* txtGenelOrtalama;
    Label* txtIlOrtalama;
    Label* txtIlceOrtalama;
    Label* txtOgrenciOrtalama;
    Label* txtSoruSayisi;
    Label* txtDogru;
    Label* txtYanlis;
    Label* txtBos;
    Label* txtNet;
};

void RegisterChartScene(SceneRegistry& registry);

}  // namespace zenvor::charts

namespace zenvor {
using charts::RegisterChartScene;
}
