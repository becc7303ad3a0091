#pragma once
// The one SQLite layer of the project (the catalogue, the outbox, the reference
// server): a small RAII layer over the SQLite C API, a connection, a prepared
// statement and a transaction guard. Every failure is a SqliteException.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "sqlite/sqlite_exception.h"
#include "sqlite/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zenvor::sqlite {

// Called with the text of every statement as it starts running.
using StatementObserver = std::function<void(std::string_view sql)>;

class Connection {
public:
    enum class Mode { ReadWrite, Create };

    // Opens an existing database file (ReadWrite) or creates it (Create). Throws a
    // SqliteException naming the path when it cannot be opened.
    Connection(const std::filesystem::path& path, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs statements that take no parameters and return no rows.
    void execute(std::string_view sql);
    // A statement that finds the database locked by another connection waits up to
    // `wait` for it before it fails (SQLite's default is to fail at once).
    void waitWhenBusy(std::chrono::milliseconds wait);
    // Reports every statement this connection runs to the observer (none: stop).
    void observe(StatementObserver observer);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // The rowid of the last row inserted on this connection.
    std::int64_t lastInsertId() const;
    // The most parameters one statement may bind on this connection.
    int maxParameters() const;
    // SQLite's text for the last error on this connection.
    std::string lastError() const;

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    StatementObserver observer_;
};

enum class ColumnType { Null, Integer, Real, Text, Blob };

class Statement {
public:
    // Once: run a few times and finalised. Reused: kept to run many times (a cache
    // of prepared statements); SQLite then plans its memory for a long life.
    enum class Use { Once, Reused };

    // Prepares one statement; throws SQLite's own error text when it cannot.
    Statement(Connection& connection, std::string_view sql, Use use = Use::Once);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1.
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bindNull(int index);
    // Copies the text.
    void bind(int index, std::string_view text);
    // Does not copy: the text must stay alive and unchanged until reset() or destruction.
    void bindRef(int index, std::string_view text);

    // Runs to the next row: true when a row is ready, false when done.
    bool step();
    // Makes the statement ready to run again; bindings are kept.
    void reset();
    // Every parameter back to NULL.
    void clearBindings();
    // The statement writes nothing to the database.
    bool readOnly() const;

    int columnCount() const;
    std::string columnName(int column) const;
    // The current row's value, typed by its storage class (INTEGER as 32 bits).
    Value column(int column) const;
    // The current row's value by its parts: its storage class, then the value as a
    // 64-bit integer, a double or text (NULL reads as 0 and "", as SQLite converts).
    ColumnType type(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;

private:
    void check(int rc, const char* what) const;
    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN on construction; ROLLBACK on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

// Prepares one statement, steps through all rows and collects them with their column names.
Table query(Connection& connection, std::string_view sql);
// The same after binding the texts to parameters 1, 2, ...
Table query(Connection& connection, std::string_view sql, std::initializer_list<std::string_view> texts);
// Fills the table from a statement whose parameters are bound.
Table readAll(Statement& statement);

}  // namespace zenvor::sqlite
