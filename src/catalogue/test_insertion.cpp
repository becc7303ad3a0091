/*
 * Builds and runs the multi-row INSERT for Testler. RowsPerStatement fits a batch to the
 * connection's parameter limit; insert() binds one batch and steps its statement once. The
 * full-size statement is prepared on first use and kept, while a shorter batch gets one for that
 * call alone.
 */
#include "catalogue/test_insertion.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zenvor {

namespace {

// Must agree with the column list, the placeholders per row and the binds in bindRow.
constexpr int kFields = 7;

std::string insertStatement(std::size_t rows) {
    std::string sql =
        "INSERT INTO Testler (test_no, sinif, test_adi, unite_adi, kitap_adi, brans, cevaplar) VALUES ";
    // 16 is the length of ",(?,?,?,?,?,?,?)", the text added per row.
    sql.reserve(sql.size() + rows * 16);
    for (std::size_t i = 0; i < rows; ++i) sql += i == 0 ? "(?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?)";
    return sql;
}

void bindRow(sqlite::Statement& statement, int first, const Test& test) {
    // test_no goes in as text: the column's integer affinity stores "007" as 7.
    statement.bindRef(first + 0, test.test_no);
    statement.bindRef(first + 1, test.sinif);
    statement.bindRef(first + 2, test.test_adi);
    statement.bindRef(first + 3, test.unite_adi);
    statement.bindRef(first + 4, test.kitap_adi);
    statement.bindRef(first + 5, test.brans);
    statement.bindRef(first + 6, test.cevaplar);
}

}  // namespace

std::size_t RowsPerStatement(const sqlite::Connection& connection, std::size_t wanted) {
    // Raised to at least kFields so the result is not 0 for a tiny limit. A limit of 999 gives 999
    // / 7 = 142 rows.
    const auto limit = static_cast<std::size_t>(std::max(connection.maxParameters(), kFields));
    return std::min(wanted, limit / kFields);
}

TestInsertion::TestInsertion(sqlite::Connection& connection, std::size_t rowsPerStatement)
    : connection_(connection), rows_(rowsPerStatement) {}

TestInsertion::~TestInsertion() = default;

void TestInsertion::insert(std::span<const Test> tests) {
    if (tests.empty()) return;
    if (tests.size() > rows_) throw std::invalid_argument("more tests than one statement carries");
    // Declared before resetOnExit and so destroyed after it: the statement still exists when it is
    // reset.
    std::unique_ptr<sqlite::Statement> partial;
    sqlite::Statement* statement = nullptr;
    if (tests.size() == rows_) {
        if (!full_) full_ = std::make_unique<sqlite::Statement>(connection_, insertStatement(rows_));
        statement = full_.get();
    } else {
        partial = std::make_unique<sqlite::Statement>(connection_, insertStatement(tests.size()));
        statement = partial.get();
    }
    // SQLite numbers parameters from 1, so the row at index 2 starts at 2 * 7 + 1 = 15.
    for (std::size_t i = 0; i < tests.size(); ++i)
        bindRow(*statement, static_cast<int>(i) * kFields + 1, tests[i]);
    // Reset before leaving, even on failure, so the statement is ready for the next batch.
    struct ResetOnExit {
        sqlite::Statement& s;
        ~ResetOnExit() { s.reset(); }
    } resetOnExit{*statement};
    statement->step();
}

}  // namespace zenvor
