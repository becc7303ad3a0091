#pragma once
// Where the two copies of the database live: the packaged copy in the services'
// assets folder (with the layouts and pictures), the working copy in the user's
// data folder.
#include <filesystem>

#include "catalogue/database_manager.h"
#include "platform/engine/services.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

// $XDG_DATA_HOME/zenvor, else ~/.local/share/zenvor: the writable data folder.
std::filesystem::path UserDataFolder(const EnvLookup& env);

// The catalogue a screen opens: the packaged copy in services.assets, the working
// copy in services.dataFolder.
DatabaseOptions CatalogueDatabase(const Services& services);

}  // namespace zenvor
