#pragma once
// Where the two copies of the database live. The packaged copy is generated at build
// time into the build tree's assets/ folder; an installed application points
// ZENVOR_ASSETS at its assets folder instead. The working copy lives in the user's
// data folder.
#include <filesystem>

#include "catalogue/database_manager.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

// $ZENVOR_ASSETS when set and not empty, else the build tree's assets/ folder.
std::filesystem::path PackagedAssetsFolder(const EnvLookup& env);

// $XDG_DATA_HOME/zenvor, else ~/.local/share/zenvor: the writable data folder.
std::filesystem::path UserDataFolder(const EnvLookup& env);

// The catalogue a screen opens: the packaged copy where this build or install keeps it
// (PackagedAssetsFolder of the process environment), the working copy in `dataFolder`.
DatabaseOptions CatalogueDatabase(const std::filesystem::path& dataFolder);

}  // namespace zenvor
