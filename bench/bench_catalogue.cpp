// Cost of a catalogue update of 100,000 tests, from the report server's document to
// the committed rows, against a floor of the same rows inserted by a bare one-row
// prepared statement in one transaction (after the same deletion), in one run,
// interleaved, and reported as a ratio. Parsing the document is also measured alone.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "catalogue/catalogue_document.h"
#include "catalogue/catalogue_update.h"
#include "catalogue/database_manager.h"
#include "catalogue/schema.h"
#include "sqlite/connection.h"

namespace {

namespace fs = std::filesystem;
using namespace zenvor;
using Clock = std::chrono::steady_clock;

constexpr int kTests = 100000;

std::string Key(int questions, int seed) {
    std::string key;
    for (int i = 0; i < questions; ++i) key += static_cast<char>('A' + (seed * 7 + i * 3) % 5);
    return key;
}

// A document shaped like the server's: seven fields a line, keys of 20, 30 or 40 letters.
std::string Document(const std::string& tarih) {
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data><tarih>" + tarih + "</tarih><testler>\n";
    for (int i = 0; i < kTests; ++i) {
        const int sinif = 9 + i % 4;
        body += "<test>" + std::to_string(100000 + i) + "|" + std::to_string(sinif) + "|Test " +
                std::to_string(i % 12 + 1) + "|Ünite " + std::to_string(i / 12 % 20) + "|Zenvor " +
                std::to_string(sinif) + ". Sınıf Kitap " + std::to_string(i / 240) + "|Matematik|" +
                Key(20 + 10 * (i % 3), i) + "</test>\n";
    }
    return body + "</testler></data>\n";
}

fs::path TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zenvor-bench-catalogue-XXXXXX").string();
    return mkdtemp(pattern.data());
}

// An assets folder whose packaged copy already holds a full catalogue under `tarih`.
void MakePackaged(const fs::path& assets, const std::vector<Test>& tests, const std::string& tarih) {
    fs::create_directories(assets);
    NullLog quiet;
    {
        sqlite::Connection db(assets / kDatabaseFileName, sqlite::Connection::Mode::Create);
        CreateCatalogueSchema(db);
    }
    DatabaseManager(DatabaseOptions{assets, assets, {}}, quiet).ReplaceCatalogue(tarih, tests);
}

// The floor: delete, then one bare prepared INSERT per row, in one transaction.
void BareInsert(const fs::path& working, const std::vector<Test>& tests) {
    sqlite::Connection db(working, sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    db.execute("DELETE FROM Testler");
    sqlite::Statement insert(db, "INSERT INTO Testler (test_no, sinif, test_adi, unite_adi, kitap_adi, brans, "
                                 "cevaplar) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Test& t : tests) {
        insert.bindRef(1, t.test_no);
        insert.bindRef(2, t.sinif);
        insert.bindRef(3, t.test_adi);
        insert.bindRef(4, t.unite_adi);
        insert.bindRef(5, t.kitap_adi);
        insert.bindRef(6, t.brans);
        insert.bindRef(7, t.cevaplar);
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_CatalogueUpdate(benchmark::State& state) {
    // Two documents with different dates, so that every run really replaces the catalogue.
    const std::string documents[2] = {Document("2024-09-01"), Document("2024-09-02")};
    const auto parsed = ParseCatalogueDocument(documents[0]);
    const auto& rows = std::get<CatalogueDocument>(parsed).tests;
    const fs::path root = TempFolder();
    MakePackaged(root / "assets", rows, "2024-08-01");
    NullLog quiet;
    DatabaseManager ours(DatabaseOptions{root / "assets", root / "ours", {}}, quiet);
    DatabaseManager floorDb(DatabaseOptions{root / "assets", root / "floor", {}}, quiet);
    floorDb.Guncelmi("");  // makes the floor's working copy
    const fs::path floorWorking = root / "floor" / kDatabaseFileName;

    double floorTotal = 0, oursTotal = 0;
    bool floorFirst = true;
    int run = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto start = Clock::now();
            if (floorFirst == (pass == 0)) {
                BareInsert(floorWorking, rows);
                floorTotal += Seconds(Clock::now() - start);
            } else {
                const auto result = UpdateCatalogue(ours, documents[run++ % 2], quiet, start);
                oursTotal += Seconds(Clock::now() - start);
                if (result.status != CatalogueUpdateStatus::Updated) state.SkipWithError("update not applied");
            }
        }
        floorFirst = !floorFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorTotal / n * 1e3;
    state.counters["ours_ms"] = oursTotal / n * 1e3;
    state.counters["ratio"] = oursTotal / floorTotal;
    state.SetLabel(std::to_string(kTests) + " tests, " + std::to_string(documents[0].size() >> 20) + " MiB");
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_CatalogueUpdate)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ParseCatalogueDocument(benchmark::State& state) {
    const std::string document = Document("2024-09-01");
    for (auto _ : state) benchmark::DoNotOptimize(ParseCatalogueDocument(document));
}
BENCHMARK(BM_ParseCatalogueDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
