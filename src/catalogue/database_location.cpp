/*
 * Derives the data folder from the environment and fills the database options from the services,
 * with no statement observer.
 */
#include "catalogue/database_location.h"

namespace zenvor {

std::filesystem::path UserDataFolder(const EnvLookup& env) {
    return detail::xdgFolder(env, "XDG_DATA_HOME", ".local/share") / "zenvor";
}

DatabaseOptions CatalogueDatabase(const Services& services) {
    return DatabaseOptions{services.assets.databaseFolder(), services.dataFolder, {}};
}

}  // namespace zenvor
