#pragma once
// Where the application's packaged, read-only assets are: scene layouts under
// scenes/, images under images/ and the packaged database "optikus2", all in one
// folder, so that an installed application and a build tree are laid out alike.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenvor {

// What the assets folder is looked for by.
struct AssetsSearch {
    std::optional<std::string> variable;  // $ZENVOR_ASSETS, when set
    std::filesystem::path executable;     // the running program; empty when unknown
    std::filesystem::path buildTree;      // the build tree's assets/ folder
};

// `variable` when it is not empty; else share/zenvor/assets beside the program's
// bin/ folder when it holds scene layouts (an installed application); else the
// build tree's folder.
std::filesystem::path LocateAssets(const AssetsSearch& search);

class Assets {
public:
    // LocateAssets for this process: $ZENVOR_ASSETS, the install, the build tree.
    static std::filesystem::path locateFolder();

    // A locator is its folder; a path converts to one.
    Assets(std::filesystem::path folder) : folder_(std::move(folder)) {}
    Assets() : Assets(locateFolder()) {}

    const std::filesystem::path& folder() const { return folder_; }
    // scenes/<scene>.json
    std::filesystem::path sceneLayout(std::string_view scene) const;
    // images/<name>.png, for a named image such as "UI/dogru".
    std::filesystem::path image(std::string_view name) const;
    // The folder that holds the packaged copy of the database <name>.
    const std::filesystem::path& databaseFolder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace zenvor
