/*
 * Maps the scene a handler was made for to the scene its back key loads. A scene the table does
 * not list, such as "menu", gives no target and the key does nothing.
 */
#include "screens/home/back_button.h"

#include "state/mydata.h"

namespace zenvor::home {

std::optional<std::string> BackKeyTarget(std::string_view scene, bool ogrenci, std::string_view firstScene) {
    if (scene == "YgsOptikokuma") return std::string(firstScene);
    if (scene == "YgsSinavlar" || scene == "kttSinavlar" || scene == "YgsOptikgoster") return "YgsOptikokuma";
    if (scene == "YgsPuanlama") return ogrenci ? "YgsOptikokuma" : "YgsSinavlar";
    if (scene == "kttPuanlama") return ogrenci ? "YgsOptikokuma" : "kttSinavlar";
    if (scene == "YgsTestSonucu") return "YgsPuanlama";
    return std::nullopt;
}

backButton::backButton(std::string loadedLevel, std::string firstScene, Navigator load)
    : LoadedLevel(std::move(loadedLevel)), firstScene_(std::move(firstScene)), load_(std::move(load)) {}

void backButton::onBackKey() {
    // The mode is read at the key press, so a change made after construction still decides the
    // target.
    if (auto target = BackKeyTarget(LoadedLevel, mydata().Ogrenci, firstScene_)) load_(*target);
}

}  // namespace zenvor::home
