#pragma once
// Where the application's packaged, read-only assets are: scene layouts under
// scenes/, images under images/, the packaged database.
#include <filesystem>
#include <string_view>

namespace zenvor {

class Assets {
public:
    // The folder named by the environment variable ZENVOR_ASSETS, else the source
    // tree's assets/ folder this build was made from.
    static std::filesystem::path locateFolder();

    explicit Assets(std::filesystem::path folder) : folder_(std::move(folder)) {}
    Assets() : Assets(locateFolder()) {}

    const std::filesystem::path& folder() const { return folder_; }
    // scenes/<scene>.json
    std::filesystem::path sceneLayout(std::string_view scene) const;
    // images/<name>.png, for a named image such as "UI/dogru".
    std::filesystem::path image(std::string_view name) const;

private:
    std::filesystem::path folder_;
};

}  // namespace zenvor
