#pragma once
// Where a screen's DatabaseManager finds the catalogue. The packaged copy lives in the
// build's assets (not necessarily the folder the layouts come from), the working copy in
// the services' data folder; tests point both at a temporary folder. Header-only, so
// that every screen library that reads the catalogue can share it.
#include <functional>

#include "catalogue/database_location.h"
#include "catalogue/database_manager.h"
#include "platform/engine/services.h"

namespace zenvor::pickers {

using CatalogueLocation = std::function<DatabaseOptions(const Services&)>;

// PackagedAssetsFolder of the process environment and services.dataFolder.
inline DatabaseOptions DefaultCatalogueLocation(const Services& services) {
    return CatalogueDatabase(services.dataFolder);
}

}  // namespace zenvor::pickers
