#pragma once
// Multi-row INSERT statements for catalogue tests: one statement per batch, every value
// a bound parameter, the id left to SQLite.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

#include "sqlite/connection.h"
#include "state/records.h"

namespace zenvor {

// Rows one statement may carry on this connection: `wanted`, or fewer when the SQLite
// build binds fewer than seven values per row that many times.
std::size_t RowsPerStatement(const sqlite::Connection& connection, std::size_t wanted);

class TestInsertion {
public:
    TestInsertion(sqlite::Connection& connection, std::size_t rowsPerStatement);
    ~TestInsertion();

    // Inserts up to rowsPerStatement tests in one statement, in list order. Throws a
    // SqliteException when the statement fails; its rows are then not inserted.
    void insert(std::span<const Test> tests);

private:
    sqlite::Connection& connection_;
    std::size_t rows_;
    std::unique_ptr<sqlite::Statement> full_;  // reused for every full batch
};

// Calls insert on consecutive slices of at most `rows` tests.
template <class Insert>
void ForEachBatch(std::span<const Test> tests, std::size_t rows, Insert&& insert) {
    for (std::size_t begin = 0; begin < tests.size(); begin += rows)
        insert(tests.subspan(begin, std::min(rows, tests.size() - begin)));
}

}  // namespace zenvor
