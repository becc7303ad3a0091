#include "catalogue/database_location.h"

#ifndef ZENVOR_BUILD_ASSETS
#define ZENVOR_BUILD_ASSETS "assets"
#endif

namespace zenvor {

std::filesystem::path PackagedAssetsFolder(const EnvLookup& env) {
    if (auto folder = env("ZENVOR_ASSETS"); folder && !folder->empty()) return *folder;
    return ZENVOR_BUILD_ASSETS;
}

std::filesystem::path UserDataFolder(const EnvLookup& env) {
    return detail::xdgFolder(env, "XDG_DATA_HOME", ".local/share") / "zenvor";
}

DatabaseOptions CatalogueDatabase(const std::filesystem::path& dataFolder) {
    return DatabaseOptions{PackagedAssetsFolder(processEnvironment()), dataFolder, {}};
}

}  // namespace zenvor
