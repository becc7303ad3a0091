// SQLite behind the store, prepared statements kept for reuse. A file database
// runs in write-ahead mode on a pool of connections: statements that only read
// run side by side, and never wait for the one writer, which holds the
// engine's write lock. An in-memory database is one connection.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "connection_pool.h"
#include "engine.h"
#include "sqlite/connection.h"

namespace zenvor::server::sql {

namespace {

namespace lite = zenvor::sqlite;

// The file holds password hashes: readable by its owner alone, created so when missing.
void keepPrivate(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // opening the database reports why
    ::fchmod(fd, 0600);
    ::close(fd);
}

// The engine's callers know EngineError only.
template <class Work>
auto asEngineError(std::string_view what, Work&& work) {
    try {
        return work();
    } catch (const SqliteException& e) {
        throw EngineError(std::string(what) + ": " + e.what());
    }
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path)
        : db_(asEngineError("open", [&] {
              keepPrivate(path);
              return lite::Connection(path, lite::Connection::Mode::Create);
          })) {
        db_.waitWhenBusy(std::chrono::seconds(5));
        exec("PRAGMA foreign_keys = ON");
        if (path != ":memory:" && !path.empty()) exec("PRAGMA journal_mode = WAL");
    }

    bool broken() const { return false; }  // SQLite reports faults per statement

    void exec(const char* sql) {
        asEngineError("exec", [&] { db_.execute(sql); });
    }

    Rows run(std::string_view sql, Params params) override { return run(prepared(sql), params); }

    // Prepared for this connection, and whether it only reads.
    std::pair<lite::Statement*, bool> statement(std::string_view sql) {
        lite::Statement& stmt = prepared(sql);
        return {&stmt, stmt.readOnly()};
    }

    Rows run(lite::Statement* stmt, Params params) { return run(*stmt, params); }

    Rows run(lite::Statement& stmt, Params params) {
        // Reset whatever happens, so that the statement never holds a read lock.
        struct Reset {
            lite::Statement& s;
            ~Reset() {
                s.reset();
                s.clearBindings();
            }
        } reset{stmt};
        return asEngineError("step", [&] {
            int index = 1;
            for (const Param& p : params) bind(stmt, index++, p.value);
            const int columns = stmt.columnCount();
            Rows rows(columns);
            while (stmt.step())
                for (int c = 0; c < columns; ++c) rows.add(cell(stmt, c));
            rows.changed = db_.changes();
            return rows;
        });
    }

private:
    lite::Statement& prepared(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return *it->second;
        auto stmt = asEngineError("prepare", [&] {
            return std::make_unique<lite::Statement>(db_, sql, lite::Statement::Use::Reused);
        });
        return *statements_.emplace(std::string(sql), std::move(stmt)).first->second;
    }

    static void bind(lite::Statement& stmt, int index, const Value& v) {
        if (const auto* s = std::get_if<std::string>(&v))
            stmt.bind(index, std::string_view(*s));
        else if (const auto* i = std::get_if<std::int64_t>(&v))
            stmt.bind(index, *i);
        else if (const auto* d = std::get_if<double>(&v))
            stmt.bind(index, *d);
        else
            stmt.bindNull(index);
    }

    static Value cell(const lite::Statement& stmt, int c) {
        switch (stmt.type(c)) {
            case lite::ColumnType::Integer: return stmt.integer(c);
            case lite::ColumnType::Real: return stmt.real(c);
            case lite::ColumnType::Null: return {};
            default: return stmt.text(c);
        }
    }

    lite::Connection db_;
    // Declared after the connection, so finalised before it closes.
    std::map<std::string, std::unique_ptr<lite::Statement>, std::less<>> statements_;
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
