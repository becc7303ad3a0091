/*
 * Runs the catalogue's queries and changes, each on a working copy prepared and opened for that
 * call. Most lookups go through the private query method, which binds texts and returns either a
 * table or nothing when the database is unusable; callers turn nothing into an empty list. Work
 * that needs a number bound, or several statements on one connection, calls open directly. A
 * SqliteException passes to the caller, except from a batch insertion, where it is logged.
 */
#include "catalogue/database_manager.h"

#include <charconv>
#include <cstdint>

#include "catalogue/schema.h"
#include "catalogue/test_insertion.h"
#include "catalogue/working_copy.h"

namespace zenvor {

using sqlite::Table;
using sqlite::textOf;

namespace {

Test testFromRow(const Table& table, std::size_t row) {
    Test test;
    test.test_no = textOf(table.at(row, "test_no"));
    test.sinif = textOf(table.at(row, "sinif"));
    test.test_adi = textOf(table.at(row, "test_adi"));
    test.unite_adi = textOf(table.at(row, "unite_adi"));
    test.kitap_adi = textOf(table.at(row, "kitap_adi"));
    test.brans = textOf(table.at(row, "brans"));
    test.cevaplar = textOf(table.at(row, "cevaplar"));
    return test;
}

// No table and a table without rows both give an empty list, so callers cannot tell an unusable
// database from one with no matches.
std::vector<std::string> firstColumn(const std::optional<Table>& table) {
    std::vector<std::string> values;
    if (!table) return values;
    for (const auto& row : table->rows) values.push_back(row.empty() ? "" : textOf(row[0]));
    return values;
}

// The number a text names when it is a decimal integer (leading zeros allowed).
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // Requiring stop to reach the end refuses trailing characters: "007" gives 7, "7a" gives
    // nothing. A number too large for 64 bits sets ec and is refused as well.
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

DatabaseManager::DatabaseManager(DatabaseOptions options, Log& log) : options_(std::move(options)), log_(log) {}

std::unique_ptr<sqlite::Connection> DatabaseManager::open() {
    const auto working = options_.dataFolder / kDatabaseFileName;
    // The copy is prepared before each opening, since the connection below expects the file to be
    // in place.
    if (!PrepareWorkingCopy(options_.assetsFolder / kDatabaseFileName, working, log_)) return nullptr;
    auto connection = std::make_unique<sqlite::Connection>(working, sqlite::Connection::Mode::ReadWrite);
    // Attached before the connection is handed out, so the observer is in place for the caller's
    // first statement.
    if (options_.onStatement) connection->observe(options_.onStatement);
    return connection;
}

// Nothing means the statement was not run; a statement that ran and matched no row gives a table
// with no rows.
std::optional<Table> DatabaseManager::query(std::string_view sql, std::initializer_list<std::string_view> texts) {
    auto db = open();
    if (!db) {
        log_.error("database unusable, not run: " + std::string(sql));
        return std::nullopt;
    }
    return sqlite::query(*db, sql, texts);
}

std::vector<il> DatabaseManager::illeriGetir() {
    std::vector<il> provinces;
    const auto table = query("select * from iller", {});
    if (!table) return provinces;
    for (std::size_t r = 0; r < table->rows.size(); ++r)
        provinces.push_back({textOf(table->at(r, "id")), textOf(table->at(r, "il_adi"))});
    return provinces;
}

std::vector<ilce> DatabaseManager::ilceleriGetir(std::string_view il) {
    std::vector<ilce> districts;
    const auto table = query("SELECT * FROM ilceler WHERE il_id = ?", {il});
    if (!table) return districts;
    for (std::size_t r = 0; r < table->rows.size(); ++r)
        districts.push_back({textOf(table->at(r, "id")), textOf(table->at(r, "ilce_adi"))});
    log_.info("ilce_sayi:" + std::to_string(districts.size()));
    return districts;
}

std::vector<std::string> DatabaseManager::siniflariGetir() {
    return firstColumn(query("Select distinct sinif from testler order by sinif asc", {}));
}

std::vector<std::string> DatabaseManager::KitaplariGetir(std::string_view sinif) {
    return firstColumn(
        query("SELECT DISTINCT kitap_adi FROM testler WHERE sinif = ? ORDER BY kitap_adi ASC", {sinif}));
}

std::vector<std::string> DatabaseManager::uniteleriGetir(std::string_view kitap) {
    // SQLite keeps the first row it meets of each unit, in storage order, and sorts
    // the units by that row's test name: a unit is placed by its first-stored test.
    return firstColumn(query("SELECT DISTINCT unite_adi FROM testler WHERE kitap_adi = ? ORDER BY test_adi ASC",
                             {kitap}));
}

std::vector<Test> DatabaseManager::TestleriGetir(std::string_view unite, std::string_view kitap_adi) {
    std::vector<Test> tests;
    const auto table =
        query("SELECT * FROM testler WHERE unite_adi = ? AND kitap_adi = ? ORDER BY id", {unite, kitap_adi});
    if (!table) return tests;
    for (std::size_t r = 0; r < table->rows.size(); ++r) tests.push_back(testFromRow(*table, r));
    return tests;
}

Test DatabaseManager::TestGetir(std::string_view test_no) {
    // Should several rows share a number, the one with the lowest id is returned.
    static constexpr std::string_view sql = "SELECT * FROM testler WHERE test_no = ? ORDER BY id LIMIT 1";
    log_.info(std::string(sql) + " [test_no=" + std::string(test_no) + "]");
    auto db = open();
    if (!db) {
        log_.error("database unusable, not run: " + std::string(sql));
        return Test::notFound();
    }
    // Declared after db, so it is destroyed first and the statement is finished before its
    // connection closes.
    sqlite::Statement statement(*db, sql);
    // Bound as a number so that "007" finds 7; any other text binds NULL, which equals nothing.
    if (auto number = decimalInteger(test_no))
        statement.bind(1, *number);
    else
        statement.bindNull(1);
    const Table table = sqlite::readAll(statement);
    return table.rows.empty() ? Test::notFound() : testFromRow(table, 0);
}

bool DatabaseManager::Guncelmi(std::string_view tarih) {
    const auto table = query("SELECT * FROM ayarlar", {});
    // An unusable database or an empty table counts as an empty date, so a catalogue with a
    // non-empty date is then taken as new.
    const std::string stored = table && !table->rows.empty() ? textOf(table->at(0, "tarih")) : "";
    log_.info(stored + " - " + std::string(tarih));
    return stored == tarih;
}

void DatabaseManager::GuncellemeYenile(std::string_view tarih) {
    auto db = open();
    if (!db) {
        log_.error("database unusable, catalogue date not stored");
        return;
    }
    // There is no WHERE, so every row gets the date. This and the insertion below share one
    // connection because changes() counts rows for the connection it is asked on; a second call to
    // query would open another.
    sqlite::query(*db, "UPDATE ayarlar SET tarih = ?", {tarih});
    // The table should hold one row; without it the date could never be stored and
    // every run would rebuild the catalogue.
    if (db->changes() == 0) sqlite::query(*db, "INSERT INTO ayarlar (tarih) VALUES (?)", {tarih});
}

void DatabaseManager::TestleriSil() {
    // The result is tested for presence, not for rows: a deletion that ran is logged even if there
    // was nothing to delete.
    if (!query("DELETE FROM Testler", {})) return;
    log_.info("Testler silindi");
}

void DatabaseManager::TestleriEkle(const std::vector<Test>& testler) {
    if (testler.empty()) return;
    auto db = open();
    if (!db) {
        log_.error("database unusable, tests not inserted");
        return;
    }
    const std::size_t rows = RowsPerStatement(*db, kBatchSize);
    // One insertion object serves all batches, built with the same row count that ForEachBatch
    // splits by; the two must agree.
    TestInsertion insertion(*db, rows);
    ForEachBatch(testler, rows, [&](std::span<const Test> batch) {
        // Caught inside the callback so that a failing batch does not end the walk over the
        // remaining ones.
        try {
            insertion.insert(batch);
        } catch (const SqliteException& e) {
            log_.error(e.what());
        }
    });
}

}  // namespace zenvor
