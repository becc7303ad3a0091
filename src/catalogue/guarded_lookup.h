#pragma once
// A screen's test lookup that never ends the screen: an unreadable working copy, or
// one without its tables, counts as a test not found (and is logged).
#include <string>
#include <string_view>

#include "catalogue/database_manager.h"
#include "sqlite/sqlite_exception.h"
#include "platform/log.h"

namespace zenvor {

inline Test TestOrNotFound(DatabaseManager& db, std::string_view testNo, Log& log) {
    try {
        return db.TestGetir(testNo);
    } catch (const SqliteException& e) {
        log.error(std::string("test lookup failed: ") + e.what());
        return Test::notFound();
    }
}

inline bool IsNotFound(const Test& test) { return test.test_no == Test::notFound().test_no; }

}  // namespace zenvor
