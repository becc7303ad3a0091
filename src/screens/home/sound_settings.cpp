#include "screens/home/sound_settings.h"

#include "state/mydata.h"

namespace zenvor::home {

int VolumePercent(double volume) { return static_cast<int>(static_cast<float>(volume) * 100.0f); }

settings::settings(Scene& scene, const SettingsWidgets& names, Navigator load)
    : imgSessiz(&scene.widget<Toggle>(names.imgSessiz)),
      imgKonusma(&scene.widget<Toggle>(names.imgKonusma)),
      imgZil(&scene.widget<Toggle>(names.imgZil)),
      slVolume(&scene.widget<Slider>(names.slVolume)),
      volumeTxt(&scene.widget<Label>(names.volumeTxt)),
      scene_(scene),
      load_(std::move(load)) {}

Handlers settings::handlers() {
    return {{"imgSessizButton", [this] { imgSessizButton(); }},
            {"imgKonusmaZilButton", [this] { imgKonusmaZilButton(); }},
            {"sliderChange", [this] { sliderChange(); }},
            {"mainmenu", [this] { mainmenu(); }}};
}

void settings::start() {
    ilkgiris = true;
    imgSessiz->isOn = mydata().VoiceActive;
    slVolume->value = mydata().Volume;
    volumeTxt->text = std::to_string(VolumePercent(mydata().Volume));
    imgKonusma->isOn = !mydata().BipActive;
    imgZil->isOn = mydata().BipActive;
    // The engine does not report a slider set by code; the echo that setting it would
    // give is delivered here, so the user's own first move is the one that counts.
    sliderChange();
}

void settings::imgSessizButton() { mydata().VoiceActive = imgSessiz->isOn; }

void settings::imgKonusmaZilButton() {
    // The two choices stay opposite whichever of them was touched.
    if (scene_.pressedWidget() == imgZil)
        imgKonusma->isOn = !imgZil->isOn;
    else
        imgZil->isOn = !imgKonusma->isOn;
    mydata().BipActive = !imgKonusma->isOn;
}

void settings::sliderChange() {
    if (ilkgiris) {
        ilkgiris = false;
        return;
    }
    if (mydata().VoiceActive) {
        volumeTxt->text = std::to_string(VolumePercent(slVolume->value));
        mydata().Volume = static_cast<float>(slVolume->value);
    } else {
        mydata().Volume = 0;
        volumeTxt->text = "0";
        slVolume->value = 0;
    }
}

void settings::mainmenu() { load_("bb"); }

}  // namespace zenvor::home
