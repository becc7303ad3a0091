#pragma once
// The back key: where it leads depends on the scene that was loaded when the
// handler started, and for the scoring screens on the mode.
#include <optional>
#include <string>
#include <string_view>

#include "screens/home/navigator.h"

namespace zenvor::home {

// The scene the back key leads to from `scene`; none when it does nothing there.
std::optional<std::string> BackKeyTarget(std::string_view scene, bool ogrenci, std::string_view firstScene);

class backButton {
public:
    // `loadedLevel`: the owning scene's name; `firstScene`: the application's first scene.
    backButton(std::string loadedLevel, std::string firstScene, Navigator load);

    // The key is down (in every frame while it is held).
    void onBackKey();

    std::string LoadedLevel;

private:
    std::string firstScene_;
    Navigator load_;
};

}  // namespace zenvor::home
