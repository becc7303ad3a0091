#pragma once
// The sound settings: sound on or off, beep or speech, and the volume. They live in
// mydata for this run only. A component; the owner registers handlers() and calls
// start() from its own start().
#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"
#include "screens/home/mode_menus.h"
#include "screens/home/navigator.h"

namespace zenvor::home {

// Names of the settings' widgets in the owning layout.
struct SettingsWidgets {
    std::string imgSessiz = "imgSessiz";    // sound on/off (toggle)
    std::string imgKonusma = "imgKonusma";  // speech (toggle), always opposite to imgZil
    std::string imgZil = "imgZil";          // beep (toggle)
    std::string slVolume = "slVolume";      // volume 0..1 (slider)
    std::string volumeTxt = "volumeTxt";    // volume in percent (label)
};

// Whole percent of a volume, as the settings show it.
int VolumePercent(double volume);

class settings {
public:
    settings(Scene& scene, const SettingsWidgets& names, Navigator load);

    Handlers handlers();
    // Shows the settings held in mydata.
    void start();

    void imgSessizButton();
    void imgKonusmaZilButton();
    void sliderChange();
    void mainmenu();

    Toggle* imgSessiz;
    Toggle* imgKonusma;
    Toggle* imgZil;
    Slider* slVolume;
    Label* volumeTxt;
    // Set from start until the slider's first change report, which is the echo of start.
    bool ilkgiris = true;

private:
    Scene& scene_;
    Navigator load_;
};

}  // namespace zenvor::home
