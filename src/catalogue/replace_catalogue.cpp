// Replacing the whole catalogue as one transaction: deletion, insertion and the new
// date commit together, so an error or a crash part-way leaves the old catalogue and
// the old date, and the next run tries again.
#include <chrono>

#include "catalogue/database_manager.h"
#include "catalogue/test_insertion.h"

namespace zenvor {

namespace {

using Stopwatch = std::chrono::steady_clock;

std::chrono::milliseconds since(Stopwatch::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Stopwatch::now() - start);
}

void storeDate(sqlite::Connection& db, std::string_view tarih) {
    sqlite::query(db, "UPDATE ayarlar SET tarih = ?", {tarih});
    if (db.changes() == 0) sqlite::query(db, "INSERT INTO ayarlar (tarih) VALUES (?)", {tarih});
}

}  // namespace

ReplaceResult DatabaseManager::ReplaceCatalogue(std::string_view tarih, const std::vector<Test>& testler,
                                                const ReplaceSteps& steps) {
    ReplaceResult result;
    try {
        auto db = open();
        if (!db) {
            result.error = "database unusable";
            log_.error("catalogue not replaced: " + result.error);
            return result;
        }
        sqlite::Transaction transaction(*db);
        sqlite::query(*db, "DELETE FROM Testler");
        log_.info("Testler silindi");
        result.deletedAt = Stopwatch::now();
        if (steps.deleted) steps.deleted();

        const Stopwatch::time_point inserting = Stopwatch::now();
        const std::size_t rows = RowsPerStatement(*db, kBatchSize);
        TestInsertion insertion(*db, rows);
        ForEachBatch(testler, rows, [&](std::span<const Test> batch) { insertion.insert(batch); });
        result.insertion = since(inserting);
        if (steps.inserted) steps.inserted();
        storeDate(*db, tarih);
        transaction.commit();
        result.committed = true;
    } catch (const SqliteException& e) {
        result.error = e.what();
        log_.error("catalogue not replaced: " + result.error);
    }
    return result;
}

}  // namespace zenvor
