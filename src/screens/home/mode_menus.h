#pragma once
// The two controls that choose between student and teacher mode: the main menu with
// its mode slider, and the mode buttons. Both highlight the chosen mode's picture.
// Components of a scene: the owner binds them to its layout, registers handlers()
// and calls start() from its own start().
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"
#include "screens/home/navigator.h"

namespace zenvor::home {

using Handlers = std::vector<std::pair<std::string, std::function<void()>>>;

// The highlight that marks the chosen mode's picture; the other is the menu's plain colour.
inline constexpr const char* kModeSelected = "#F0598BFF";
inline constexpr const char* kMainMenuPlain = "#FFFFFFFF";   // white
inline constexpr const char* kModeButtonsPlain = "#00FFFF";

// A picture and the colour it is drawn in ("#RRGGBB" or "#RRGGBBAA").
struct ModePicture {
    Picture* picture = nullptr;
    std::string color = kMainMenuPlain;
    // Keeps the colour and paints the picture with it.
    void paint(const char* hex);
};

// Names of the main menu's widgets in the owning layout.
struct MainMenuWidgets {
    std::string ogrenciPicture = "imgOgrenci";
    std::string ogretmenPicture = "imgOgretmen";
    std::string modeSlider = "modeSlider";  // 1: teacher mode, anything else: student mode
};

class MainMenuControl {
public:
    MainMenuControl(Scene& scene, const MainMenuWidgets& names, Log& log, Device& device, Navigator load);

    Handlers handlers();
    // Logs whether an update was started and highlights the current mode.
    void start();

    void clickOgrenci();
    void clickOgretmen();
    void sliderChanged();
    // Flips the mode slider between 1 and 0 and reports the change.
    void sliderButton();
    void clickqr();
    void clicktest();
    void clickkitap();
    void clickHakkimizda();
    void clickYardim();
    void clickAnamenu();
    void clickCikis();
    void ExitYes();
    void clickayarlar() {}

    ModePicture ogrenci;
    ModePicture ogretmen;
    Slider* modeSlider;

private:
    void highlight(bool ogrenciMode);

    Log& log_;
    Device& device_;
    Navigator load_;
};

// Names of the mode buttons' widgets in the owning layout.
struct ButtonlarWidgets {
    std::string ogrenciPicture = "imgOgrenciMod";
    std::string ogretmenPicture = "imgOgretmenMod";
};

class Buttonlar {
public:
    Buttonlar(Scene& scene, const ButtonlarWidgets& names, Device& device, Navigator load);

    Handlers handlers();
    // Highlights the current mode as its buttons do.
    void start();

    void onOgrenciClick();
    void onOgretmenClick();
    void onYGSClick();
    void onLYSClick();
    void onCBGClick();
    void onExitClick();

    ModePicture ogrenci;
    ModePicture ogretmen;

private:
    Device& device_;
    Navigator load_;
};

}  // namespace zenvor::home
