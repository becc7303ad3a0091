#include "platform/engine/assets.h"

#include <cstdlib>
#include <string>

#ifndef ZENVOR_SOURCE_ASSETS
#define ZENVOR_SOURCE_ASSETS "assets"
#endif

namespace zenvor {

std::filesystem::path Assets::locateFolder() {
    if (const char* env = std::getenv("ZENVOR_ASSETS"); env != nullptr && *env != '\0')
        return env;
    return ZENVOR_SOURCE_ASSETS;
}

std::filesystem::path Assets::sceneLayout(std::string_view scene) const {
    return folder_ / "scenes" / (std::string(scene) + ".json");
}

std::filesystem::path Assets::image(std::string_view name) const {
    return folder_ / "images" / (std::string(name) + ".png");
}

}  // namespace zenvor
