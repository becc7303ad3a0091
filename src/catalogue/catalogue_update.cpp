/*
 * Takes a reply body through parsing, a date check and the replacement of the catalogue, and
 * reports the outcome as a status. Parsing comes before the first database call, so a bad document
 * never reaches the database. The two step callbacks fill in the timings while the replacement is
 * running.
 */
#include "catalogue/catalogue_update.h"

#include "catalogue/catalogue_document.h"

namespace zenvor {

namespace {

using Stopwatch = std::chrono::steady_clock;

// Starts from a fresh result, so timings measured before a failure are not reported.
CatalogueUpdateResult failed(CatalogueUpdateStatus status, std::string date, std::string error, Log& log) {
    log.error("catalogue update: " + error);
    CatalogueUpdateResult result;
    result.status = status;
    result.date = std::move(date);
    result.error = std::move(error);
    return result;
}

// The cast cuts off fractions: 1.9 ms counts as 1.
std::chrono::milliseconds since(Stopwatch::time_point from, Stopwatch::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

}  // namespace

CatalogueUpdateResult UpdateCatalogue(DatabaseManager& db, std::string_view body, Log& log,
                                      Stopwatch::time_point requestStarted) {
    log.info("Loaded following XML " + std::string(body));
    ParsedCatalogue parsed = ParseCatalogueDocument(body);
    if (auto* error = std::get_if<CatalogueError>(&parsed))
        return failed(CatalogueUpdateStatus::BadDocument, "", error->message, log);
    auto& document = std::get<CatalogueDocument>(parsed);
    log.info(document.tarih);

    bool upToDate = false;
    try {
        upToDate = db.Guncelmi(document.tarih);
    } catch (const SqliteException& e) {
        return failed(CatalogueUpdateStatus::Failed, document.tarih, e.what(), log);
    }
    log.info(std::string("Guncel:") + (upToDate ? "True" : "False"));
    CatalogueUpdateResult result;
    result.date = document.tarih;
    if (upToDate) {
        result.status = CatalogueUpdateStatus::UpToDate;
        return result;
    }

    // "Time : " is written at the deletion and "db Time : " as soon as the tests are in,
    // before the date is stored and the whole is committed.
    Stopwatch::time_point restarted{};
    // The callbacks hold references to the locals here, so they may run only during this call. The
    // deletion must be told first, as it sets the start for the insertion time: with the deletion
    // done 1200 ms after the request and the insertion done at 1500 ms, the results are 1200 and
    // 300.
    ReplaceSteps steps;
    steps.deleted = [&] {
        restarted = Stopwatch::now();
        result.untilDeleted = since(requestStarted, restarted);
        log.info("Time : " + std::to_string(result.untilDeleted.count()));
    };
    steps.inserted = [&] {
        result.insertion = since(restarted, Stopwatch::now());
        log.info("db Time : " + std::to_string(result.insertion.count()));
    };
    const ReplaceResult replaced = db.ReplaceCatalogue(document.tarih, document.tests, steps);
    if (!replaced.committed) return failed(CatalogueUpdateStatus::Failed, document.tarih, replaced.error, log);
    result.status = CatalogueUpdateStatus::Updated;
    return result;
}

}  // namespace zenvor
