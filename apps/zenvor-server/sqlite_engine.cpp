// SQLite behind the store, prepared statements kept for reuse. A file database
// runs in write-ahead mode on a pool of connections: statements that only read
// run side by side, and never wait for the one writer, which holds the
// engine's write lock. An in-memory database is one connection.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>

#include "connection_pool.h"
#include "engine.h"
#include "sqlite.h"

namespace zenvor::server::sql {

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw EngineError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        keepPrivate(path);
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw EngineError("open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA foreign_keys = ON");
        if (path != ":memory:" && !path.empty()) exec("PRAGMA journal_mode = WAL");
    }
    ~SqliteConnection() override {
        for (auto& [text, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    bool broken() const { return false; }  // SQLite reports faults per statement

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw EngineError(std::string("exec: ") + text);
        }
    }

    Rows run(std::string_view sql, Params params) override { return run(prepared(sql), params); }

    // Prepared for this connection, and whether it only reads.
    std::pair<sqlite3_stmt*, bool> statement(std::string_view sql) {
        sqlite3_stmt* stmt = prepared(sql);
        return {stmt, sqlite3_stmt_readonly(stmt) != 0};
    }

    Rows run(sqlite3_stmt* stmt, Params params) {
        // Reset whatever happens, so that the statement never holds a read lock.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        int index = 1;
        for (const Param& p : params) bind(stmt, index++, p.value);
        const int columns = sqlite3_column_count(stmt);
        Rows rows(columns);
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(db_, "step");
            for (int c = 0; c < columns; ++c) rows.add(cell(stmt, c));
        }
        rows.changed = sqlite3_changes(db_);
        return rows;
    }

private:
    sqlite3_stmt* prepared(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            fail(db_, "prepare");
        return statements_.emplace(std::string(sql), stmt).first->second;
    }

    void bind(sqlite3_stmt* stmt, int index, const Value& v) {
        int rc = SQLITE_OK;
        if (const auto* s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else if (const auto* i = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, index, *i);
        else if (const auto* d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt, index, *d);
        else
            rc = sqlite3_bind_null(stmt, index);
        if (rc != SQLITE_OK) fail(db_, "bind");
    }

    static Value cell(sqlite3_stmt* stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: return sqlite3_column_int64(stmt, c);
            case SQLITE_FLOAT: return sqlite3_column_double(stmt, c);
            case SQLITE_NULL: return {};
            default: {
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
            }
        }
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

class SqliteEngine final : public Engine {
public:
    SqliteEngine(const std::string& path, std::size_t maxConnections)
        : pool_([path] { return std::make_unique<SqliteConnection>(path); },
                path.empty() || path == ":memory:" ? 1 : maxConnections) {}

    Dialect dialect() const override { return Dialect::sqlite; }

    Rows run(std::string_view sql, Params params) override {
        Lease lease(pool_);
        auto [stmt, readOnly] = lease->statement(sql);
        if (readOnly && pool_.maxConnections() > 1) return lease->run(stmt, params);
        std::lock_guard write(writing_);
        return lease->run(stmt, params);
    }

protected:
    // One writer at a time takes the file's write lock up front, which makes
    // every transaction serializable and needs no retry. The connection is taken
    // before the write lock, as run() does, so that neither waits on the other.
    void inTransaction(const std::function<void(Connection&)>& work, Isolation) override {
        Lease lease(pool_);
        std::lock_guard write(writing_);
        lease->exec("BEGIN IMMEDIATE");
        try {
            work(*lease);
            lease->exec("COMMIT");
        } catch (...) {
            try {
                lease->exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }

private:
    using Lease = ConnectionPool<SqliteConnection>::Lease;

    std::mutex writing_;
    ConnectionPool<SqliteConnection> pool_;
};

}  // namespace

std::unique_ptr<Engine> openSqliteEngine(const std::string& path, std::size_t maxConnections) {
    return std::make_unique<SqliteEngine>(path, maxConnections);
}

}  // namespace zenvor::server::sql
