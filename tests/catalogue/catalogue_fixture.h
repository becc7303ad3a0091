#pragma once
// A packaged copy and a data folder in a fresh temporary folder, a database manager over
// them that records every statement it runs, and a log that keeps its lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/database_manager.h"
#include "catalogue/schema.h"
#include "sqlite/connection.h"
#include "platform/fakes/memory_log.h"

namespace zenvor::testing {

namespace fs = std::filesystem;

inline zenvor::Test MakeTest(std::string no, std::string sinif, std::string unite, std::string kitap,
                     std::string test_adi = "Test 1", std::string cevaplar = "ABCDE") {
    return zenvor::Test{std::move(no), std::move(sinif), std::move(test_adi), std::move(unite),
                std::move(kitap), "Matematik", std::move(cevaplar)};
}

// `count` tests numbered from `first`, all in one unit of one book.
inline std::vector<zenvor::Test> ManyTests(int count, int first = 1, const std::string& kitap = "Kitap") {
    std::vector<zenvor::Test> tests;
    for (int i = 0; i < count; ++i)
        tests.push_back(MakeTest(std::to_string(first + i), "9", "Ünite", kitap, "Test " + std::to_string(i),
                                 "ABCDEABCDEABCDEABCDE"));
    return tests;
}

class CatalogueFixture : public ::testing::Test {
protected:
    CatalogueFixture() {
        std::string pattern = (fs::temp_directory_path() / "zenvor-catalogue-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(assets());
    }
    ~CatalogueFixture() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path assets() const { return root_ / "assets"; }
    fs::path data() const { return root_ / "data"; }
    fs::path packaged() const { return assets() / kDatabaseFileName; }
    fs::path working() const { return data() / kDatabaseFileName; }

    // Writes the packaged copy with these tests, a few provinces and districts, and the
    // date row unless `tarih` is none.
    void MakePackaged(const std::vector<zenvor::Test>& tests, std::optional<std::string> tarih = "2024-01-01") {
        sqlite::Connection db(packaged(), sqlite::Connection::Mode::Create);
        CreateCatalogueSchema(db);
        db.execute("INSERT INTO iller VALUES (1, 'Adana'), (6, 'Ankara'), (34, 'İstanbul');"
                   "INSERT INTO ilceler VALUES (1757, 1, 'Aladağ'), (1219, 1, 'Ceyhan'), (1231, 6, 'Çankaya');");
        sqlite::Statement insert(db, "INSERT INTO testler (test_no, sinif, test_adi, unite_adi, kitap_adi, brans, "
                                     "cevaplar) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const zenvor::Test& t : tests) {
            int i = 1;
            for (const std::string* f : {&t.test_no, &t.sinif, &t.test_adi, &t.unite_adi, &t.kitap_adi, &t.brans,
                                         &t.cevaplar})
                insert.bind(i++, *f);
            insert.step();
            insert.reset();
        }
        if (tarih) sqlite::query(db, "INSERT INTO ayarlar (tarih) VALUES (?)", {*tarih});
    }

    DatabaseManager Manager() {
        return DatabaseManager({assets(), data(), [this](std::string_view sql) { statements.emplace_back(sql); }},
                               log);
    }

    // The statements run so far that begin with `prefix`.
    std::vector<std::string> StatementsStartingWith(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& s : statements)
            if (s.rfind(prefix, 0) == 0) found.push_back(s);
        return found;
    }

    MemoryLog log;
    std::vector<std::string> statements;

private:
    fs::path root_;
};

}  // namespace zenvor::testing
