#pragma once
// The database side of a catalogue update, from the report server's document to the
// stored catalogue. The update panel sends the request and shows the outcome; this
// does everything between, in one call, without waiting.
#include <chrono>
#include <string>
#include <string_view>

#include "catalogue/database_manager.h"
#include "platform/log.h"

namespace zenvor {

enum class CatalogueUpdateStatus {
    BadDocument,  // not XML, no data or tarih, or a short test line: nothing changed
    UpToDate,     // the stored date equals the document's: nothing changed
    Updated,      // the document's tests and date are stored
    Failed,       // the database refused: the old catalogue and date are kept
};

struct CatalogueUpdateResult {
    CatalogueUpdateStatus status = CatalogueUpdateStatus::BadDocument;
    // The document's date; empty for BadDocument.
    std::string date;
    // What went wrong, for BadDocument and Failed.
    std::string error;
    // From `requestStarted` to the end of the deletion, and the insertion alone.
    std::chrono::milliseconds untilDeleted{0};
    std::chrono::milliseconds insertion{0};
};

// Checks the whole document, compares its date with the stored one and, when they
// differ, replaces the catalogue in one transaction. Logs "Loaded following XML ",
// the date, "Guncel:" True/False, "Testler silindi", "Time : " (at the deletion) and
// "db Time : " (after the insertion, before the date) in milliseconds. `requestStarted` is when the request was sent. Never throws a
// SqliteException.
CatalogueUpdateResult UpdateCatalogue(DatabaseManager& db, std::string_view body, Log& log,
                                      std::chrono::steady_clock::time_point requestStarted);

}  // namespace zenvor
