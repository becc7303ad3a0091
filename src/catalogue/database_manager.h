#pragma once
// Every statement the application runs against its catalogue database. Each operation
// opens the working copy, runs its statement and closes it again; no connection is kept.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite/connection.h"
#include "sqlite/sqlite_exception.h"
#include "platform/log.h"
#include "state/records.h"

namespace zenvor {

struct DatabaseOptions {
    // The packaged read-only assets folder that holds the packaged "optikus2".
    std::filesystem::path assetsFolder;
    // The writable data folder that holds the working copy "optikus2".
    std::filesystem::path dataFolder;
    // Told the text of every statement as it starts; for tests and diagnostics.
    sqlite::StatementObserver onStatement;
};

// What replacing the whole catalogue did.
struct ReplaceResult {
    // True when the new tests and date were committed; false leaves the old ones whole.
    bool committed = false;
    // Why it was not committed.
    std::string error;
    // When the deletion had run (inside the transaction).
    std::chrono::steady_clock::time_point deletedAt{};
    // Time taken by the insertion alone, before the date is stored and committed.
    std::chrono::milliseconds insertion{0};
};

// Told as the replacement passes its steps, inside the transaction, so that a caller
// can time and log each step where it happens.
struct ReplaceSteps {
    std::function<void()> deleted;   // the old tests are gone
    std::function<void()> inserted;  // the new tests are in; the date follows
};

class DatabaseManager {
public:
    // Tests per INSERT statement of the update.
    static constexpr std::size_t kBatchSize = 500;

    DatabaseManager(DatabaseOptions options, Log& log);

    // The provinces in row order.
    std::vector<il> illeriGetir();
    // The districts of a province (its number as text) in row order.
    std::vector<ilce> ilceleriGetir(std::string_view il);
    // The distinct classes, ascending by byte value.
    std::vector<std::string> siniflariGetir();
    // The distinct books of a class, ascending.
    std::vector<std::string> KitaplariGetir(std::string_view sinif);
    // The distinct units of a book, each once, placed by the name of its first-stored test.
    std::vector<std::string> uniteleriGetir(std::string_view kitap);
    // The tests of a unit of a book, in insertion order.
    std::vector<Test> TestleriGetir(std::string_view unite, std::string_view kitap_adi);
    // The test with this number (decimal text, leading zeros allowed); Test::notFound()
    // when no test has it or the text is not a decimal integer.
    Test TestGetir(std::string_view test_no);
    // True when the stored catalogue date equals tarih exactly.
    bool Guncelmi(std::string_view tarih);
    // Stores tarih as the catalogue date (adding the row when the table has none).
    void GuncellemeYenile(std::string_view tarih);
    // Deletes every test.
    void TestleriSil();
    // Inserts the tests in statements of kBatchSize; a failing statement is logged and
    // its tests skipped.
    void TestleriEkle(const std::vector<Test>& testler);

    // Deletes every test, inserts these and stores the date in one transaction: on any
    // failure the old catalogue and date stay whole. Never throws a SqliteException.
    ReplaceResult ReplaceCatalogue(std::string_view tarih, const std::vector<Test>& testler,
                                   const ReplaceSteps& steps = {});

private:
    // The open working copy; none (logged) when the database is unusable.
    std::unique_ptr<sqlite::Connection> open();
    // Runs one query with texts bound to its parameters; none (logged) when unusable.
    std::optional<sqlite::Table> query(std::string_view sql, std::initializer_list<std::string_view> texts);

    DatabaseOptions options_;
    Log& log_;
};

}  // namespace zenvor
