#pragma once
// Where a screen's DatabaseManager finds the catalogue. The packaged copy lives in the
// services' assets folder beside the layouts, the working copy in the services' data
// folder; tests point both at a temporary folder. Header-only, so that every screen
// library that reads the catalogue can share it.
#include <functional>

#include "catalogue/database_location.h"
#include "catalogue/database_manager.h"
#include "platform/engine/services.h"

namespace zenvor::pickers {

using CatalogueLocation = std::function<DatabaseOptions(const Services&)>;

// services.assets for the packaged copy, services.dataFolder for the working copy.
inline DatabaseOptions DefaultCatalogueLocation(const Services& services) {
    return CatalogueDatabase(services);
}

}  // namespace zenvor::pickers
