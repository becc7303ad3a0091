/*
 * Drives two menus that let the user pick student or teacher mode and leave for other scenes. The
 * mode is one flag, mydata().Ogrenci, shared by both classes and true for student. Clicks on a
 * mode repaint the two pictures and write the flag; scene clicks read it at that moment where the
 * target depends on the mode. The constructors only bind the widgets, so the pictures match the
 * flag once the owner has called start().
 */
#include "screens/home/mode_menus.h"

#include "state/mydata.h"

namespace zenvor::home {

// hex needs its leading character, since substr(1) drops it and throws on an empty string. The
// colour is kept even when there is no picture to draw on.
void ModePicture::paint(const char* hex) {
    color = hex;
    if (picture == nullptr) return;
    const std::string digits = color.substr(1);
    auto channel = [&](std::size_t i) {
        // Two hex digits become 0..1: in "#F0598BFF" channel(0) reads F0, 240 / 255, about 0.94. A
        // pair beyond the end gives 1.0, so "#00FFFF", with six digits, gets full alpha from
        // channel(6).
        return i + 2 <= digits.size() ? std::stoi(digits.substr(i, 2), nullptr, 16) / 255.0 : 1.0;
    };
    picture->color = {channel(0), channel(2), channel(4), channel(6)};
}

MainMenuControl::MainMenuControl(Scene& scene, const MainMenuWidgets& names, Log& log, Device& device,
                                 Navigator load)
    : ogrenci{&scene.widget<Picture>(names.ogrenciPicture)},
      ogretmen{&scene.widget<Picture>(names.ogretmenPicture)},
      modeSlider(&scene.widget<Slider>(names.modeSlider)),
      log_(log),
      device_(device),
      load_(std::move(load)) {}

Handlers MainMenuControl::handlers() {
    return {{"clickOgrenci", [this] { clickOgrenci(); }},
            {"clickOgretmen", [this] { clickOgretmen(); }},
            {"sliderChanged", [this] { sliderChanged(); }},
            {"sliderButton", [this] { sliderButton(); }},
            {"clickqr", [this] { clickqr(); }},
            {"clicktest", [this] { clicktest(); }},
            {"clickkitap", [this] { clickkitap(); }},
            {"clickHakkimizda", [this] { clickHakkimizda(); }},
            {"clickYardim", [this] { clickYardim(); }},
            {"clickAnamenu", [this] { clickAnamenu(); }},
            {"clickCikis", [this] { clickCikis(); }},
            {"ExitYes", [this] { ExitYes(); }},
            {"clickayarlar", [this] { clickayarlar(); }}};
}

void MainMenuControl::start() {
    log_.info(mydata().guncellendi ? "True" : "False");
    highlight(mydata().Ogrenci);
}

// Paints both pictures on each call, so the earlier choice loses its highlight without anyone
// having to remember it.
void MainMenuControl::highlight(bool ogrenciMode) {
    ogrenci.paint(ogrenciMode ? kModeSelected : kMainMenuPlain);
    ogretmen.paint(ogrenciMode ? kMainMenuPlain : kModeSelected);
}

void MainMenuControl::clickOgrenci() {
    highlight(true);
    mydata().Ogrenci = true;
}

void MainMenuControl::clickOgretmen() {
    highlight(false);
    mydata().Ogrenci = false;
}

void MainMenuControl::sliderChanged() { mydata().Ogrenci = modeSlider->value != 1; }

// The engine reports only the user's own slider moves, so the change is passed on here.
void MainMenuControl::sliderButton() {
    // Any value other than 1 goes to 1, and 1 goes to 0, so a value such as 0.5 flips to teacher
    // mode.
    modeSlider->value = modeSlider->value != 1 ? 1 : 0;
    sliderChanged();
}

void MainMenuControl::clickqr() { load_(mydata().Ogrenci ? "YGSOptikokuma" : "YGSOgretmen"); }
void MainMenuControl::clicktest() { load_("okumadeneme"); }
void MainMenuControl::clickkitap() { load_("ScrollView"); }
void MainMenuControl::clickHakkimizda() { load_("YGShakkimizda"); }
void MainMenuControl::clickYardim() { load_("yardim"); }
void MainMenuControl::clickAnamenu() { load_("bb"); }
void MainMenuControl::clickCikis() { device_.quit(); }
void MainMenuControl::ExitYes() { device_.quit(); }

// kModeButtonsPlain replaces the struct's default white as the remembered colour; nothing is
// painted until start().
Buttonlar::Buttonlar(Scene& scene, const ButtonlarWidgets& names, Device& device, Navigator load)
    : ogrenci{&scene.widget<Picture>(names.ogrenciPicture), kModeButtonsPlain},
      ogretmen{&scene.widget<Picture>(names.ogretmenPicture), kModeButtonsPlain},
      device_(device),
      load_(std::move(load)) {}

Handlers Buttonlar::handlers() {
    return {{"onOgrenciClick", [this] { onOgrenciClick(); }}, {"onOgretmenClick", [this] { onOgretmenClick(); }},
            {"onYGSClick", [this] { onYGSClick(); }},         {"onLYSClick", [this] { onLYSClick(); }},
            {"onCBGClick", [this] { onCBGClick(); }},         {"onExitClick", [this] { onExitClick(); }}};
}

// Goes through the click handlers, which write back the same flag value they were chosen by, so
// the mode itself does not change.
void Buttonlar::start() {
    if (mydata().Ogrenci)
        onOgrenciClick();
    else
        onOgretmenClick();
}

void Buttonlar::onOgrenciClick() {
    ogretmen.paint(kModeButtonsPlain);
    ogrenci.paint(kModeSelected);
    mydata().Ogrenci = true;
}

void Buttonlar::onOgretmenClick() {
    ogretmen.paint(kModeSelected);
    ogrenci.paint(kModeButtonsPlain);
    mydata().Ogrenci = false;
}

void Buttonlar::onYGSClick() { load_("YgsOptikokuma"); }
void Buttonlar::onLYSClick() { load_(mydata().Ogrenci ? "LysOptikokuma" : "LysOgretmen"); }
void Buttonlar::onCBGClick() { load_(mydata().Ogrenci ? "CBGOptikokuma" : "CBGOgretmen"); }
void Buttonlar::onExitClick() { device_.quit(); }

}  // namespace zenvor::home
