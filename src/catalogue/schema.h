#pragma once
// The tables of the catalogue database, for the generator of the packaged copy and for tests.
#include "sqlite/connection.h"

namespace zenvor {

// Name of the database file, packaged and working copy alike.
inline constexpr const char* kDatabaseFileName = "optikus2";

// Creates iller, ilceler, testler and ayarlar (empty) on a fresh database.
// sinif and the names are TEXT so that they sort by byte value; test_no and il_id are
// INTEGER so that a bound "007" or "34" compares as the number. Districts keep the
// order they were inserted in (by name within a province), not the order of their ids.
void CreateCatalogueSchema(sqlite::Connection& connection);

}  // namespace zenvor
