// Builds the packaged database "optikus2" from the text sources under data/.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli_usage.h"
#include "catalogue/schema.h"
#include "sqlite/connection.h"
#include "source_files.h"

namespace fs = std::filesystem;
using zenvor::sqlite::Connection;
using zenvor::sqlite::Statement;

namespace {

// std::stoll stops at the first character it cannot use, so the count of characters it took is
// compared with the whole length: "12a" uses 2 of 3 and is refused. An empty text, plain words or
// a number too large for long long throw from std::stoll itself, with its own message instead of
// `what`.
std::int64_t integerField(const std::string& text, const std::string& what) {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != text.size()) throw std::runtime_error(what + " is not an integer: " + text);
    return value;
}

// One prepared statement serves every row: bind, step, reset, then the next. readCsv has already
// refused rows of another width than the header, so row[0] and row[1] exist.
void insertProvinces(Connection& db, const fs::path& file) {
    Statement insert(db, "INSERT INTO iller (id, il_adi) VALUES (?, ?)");
    for (const auto& row : zenvor::dbgen::readCsv(file, "id,il_adi")) {
        insert.bind(1, integerField(row[0], "province id"));
        insert.bind(2, row[1]);
        insert.step();
        insert.reset();
    }
}

void insertDistricts(Connection& db, const fs::path& file) {
    Statement insert(db, "INSERT INTO ilceler (id, il_id, ilce_adi) VALUES (?, ?, ?)");
    for (const auto& row : zenvor::dbgen::readCsv(file, "id,il_id,ilce_adi")) {
        // Parameters count from 1 and fields from 0, so row[0] goes to parameter 1 and row[2] to
        // parameter 3.
        insert.bind(1, integerField(row[0], "district id"));
        insert.bind(2, integerField(row[1], "province id"));
        insert.bind(3, row[2]);
        insert.step();
        insert.reset();
    }
}

void insertCatalogue(Connection& db, const fs::path& file) {
    const auto source = zenvor::dbgen::readCatalogue(file);
    Statement insert(db,
                     "INSERT INTO testler (test_no, sinif, test_adi, unite_adi, kitap_adi, brans, cevaplar) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& fields : source.tests) {
        insert.bind(1, integerField(fields[0], "test_no"));
        // The first field went in as an integer, the other six go in as text: fields[1] to
        // parameter 2, up to fields[6] to parameter 7.
        for (int i = 1; i < 7; ++i) insert.bind(i + 1, fields[static_cast<std::size_t>(i)]);
        insert.step();
        insert.reset();
    }
    Statement date(db, "INSERT INTO ayarlar (tarih) VALUES (?)");
    date.bind(1, source.tarih);
    date.step();
}

void build(const fs::path& geo, const fs::path& catalogue, const fs::path& out) {
    fs::create_directories(out.parent_path());
    // Written beside the target and renamed, so a failed build never leaves half a database.
    const fs::path temporary = fs::path(out).concat(".tmp");
    // A leftover from an earlier failed run is cleared, so the schema is created in a new file. It
    // is no error when there is none.
    fs::remove(temporary);
    {
        Connection db(temporary, Connection::Mode::Create);
        db.execute("PRAGMA foreign_keys = ON");
        zenvor::CreateCatalogueSchema(db);
        zenvor::sqlite::Transaction transaction(db);
        insertProvinces(db, geo / "iller.csv");
        insertDistricts(db, geo / "ilceler.csv");
        insertCatalogue(db, catalogue);
        transaction.commit();
    }
    // Reached only after the commit, and after the block above has destroyed the Connection; an
    // exception on the way skips it and leaves the old target as it was.
    fs::rename(temporary, out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds the packaged catalogue database from its text sources.\n"
                 "Exit code: 0 when written, 1 when the sources are wrong or the file cannot be "
                 "written, 2 on bad usage."};
    zenvor::cli::AddVersionFlag(app, "zenvor-dbgen");
    fs::path geo, catalogue, out;
    app.add_option("--geo", geo, "folder with iller.csv and ilceler.csv")->required()->check(CLI::ExistingDirectory);
    app.add_option("--catalogue", catalogue, "demo catalogue text file")->required()->check(CLI::ExistingFile);
    app.add_option("--out", out, "database file to write")->required();
    if (auto code = zenvor::cli::ParseOrExit(app, argc, argv)) return *code;
    try {
        build(geo, catalogue, out);
    } catch (const std::exception& e) {
        std::cerr << "zenvor-dbgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
