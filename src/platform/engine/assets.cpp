/*
 * Finds the assets folder and builds paths inside it. locateFolder gathers the candidates from the
 * environment, the running program and the build, and LocateAssets picks among them. sceneLayout
 * and image only join names to the folder, without looking whether the file exists.
 */
#include "platform/engine/assets.h"

#include <cstdlib>
#include <string>
#include <system_error>

#ifndef ZENVOR_BUILD_ASSETS
#define ZENVOR_BUILD_ASSETS "assets"
#endif

namespace zenvor {

namespace {

// Relative to the program's bin/ folder, as `cmake --install` lays it out.
constexpr const char* kInstalledAssets = "../share/zenvor/assets";

std::filesystem::path RunningProgram() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

}  // namespace

std::filesystem::path LocateAssets(const AssetsSearch& search) {
    if (search.variable && !search.variable->empty()) return *search.variable;
    if (!search.executable.empty()) {
        // A program at /opt/z/bin/app gives /opt/z/bin/../share/zenvor/assets, normalised to
        // /opt/z/share/zenvor/assets.
        const std::filesystem::path installed =
            (search.executable.parent_path() / kInstalledAssets).lexically_normal();
        std::error_code ec;
        // With an error code passed in, a folder that can't be examined counts as no install
        // instead of throwing.
        if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
    }
    return search.buildTree;
}

std::filesystem::path Assets::locateFolder() {
    AssetsSearch search;
    if (const char* env = std::getenv("ZENVOR_ASSETS"); env != nullptr) search.variable = env;
    search.executable = RunningProgram();
    search.buildTree = ZENVOR_BUILD_ASSETS;
    return LocateAssets(search);
}

std::filesystem::path Assets::sceneLayout(std::string_view scene) const {
    return folder_ / "scenes" / (std::string(scene) + ".json");
}

std::filesystem::path Assets::image(std::string_view name) const {
    return folder_ / "images" / (std::string(name) + ".png");
}

}  // namespace zenvor
