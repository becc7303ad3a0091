#pragma once
// The store's view of a database engine: statements of fixed text whose values
// travel apart from it as numbered parameters (?1, ?2, ...), rows read whole, and
// transactions. The same statement text runs on SQLite and on PostgreSQL.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace zenvor::server::sql {

// A failed statement. `state` is the engine's five-character SQLSTATE when it gives one.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& what, std::string state = {})
        : std::runtime_error(what), state_(std::move(state)) {}
    const std::string& state() const { return state_; }

private:
    std::string state_;
};

using Value = std::variant<std::monostate, std::string, std::int64_t, double>;

// One parameter value; an empty optional is NULL.
struct Param {
    Param(std::string_view v) : value(std::string(v)) {}
    Param(const std::string& v) : value(v) {}
    Param(const char* v) : value(std::string(v)) {}
    Param(int v) : value(static_cast<std::int64_t>(v)) {}
    Param(std::int64_t v) : value(v) {}
    Param(double v) : value(v) {}
    Param(std::optional<std::int64_t> v) : value(v ? Value(*v) : Value()) {}
    Value value;
};

using Params = std::initializer_list<Param>;

// The rows of one statement, and how many rows it changed.
class Rows {
public:
    explicit Rows(int columns = 0) : columns_(columns) {}
    std::size_t size() const { return columns_ ? cells_.size() / static_cast<std::size_t>(columns_) : 0; }
    bool empty() const { return size() == 0; }
    // Rows and columns are numbered from 0. NULL reads as empty text, 0 or 0.0.
    std::string text(std::size_t row, int column) const;
    std::int64_t integer(std::size_t row, int column) const;
    double real(std::size_t row, int column) const;
    bool isNull(std::size_t row, int column) const;

    void add(Value cell) { cells_.push_back(std::move(cell)); }
    std::int64_t changed = 0;  // rows inserted, updated or deleted

private:
    const Value& at(std::size_t row, int column) const;
    int columns_;
    std::vector<Value> cells_;
};

enum class Dialect { sqlite, postgresql };

// Statements inside one transaction.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Rows run(std::string_view sql, Params params = {}) = 0;
};

enum class Isolation {
    serializable,  // as if the transactions ran one after another
    // Each statement sees what others committed before it: for work whose
    // statements are counting upserts, which serializable transactions on a
    // shared row would give up and run again. SQLite runs it serializable.
    readCommitted,
    exclusive,     // one at a time across every process on the database (schema changes)
};

// Safe to call from any thread. run() outside a transaction commits each
// statement on its own.
class Engine : public Connection {
public:
    virtual Dialect dialect() const = 0;

    // Runs `work` in one transaction: committed when it returns, rolled back when it
    // throws. When the engine gives a transaction up for a concurrent one's sake, the
    // work runs again from the start, so it should touch only the database and its
    // own locals.
    template <class Work>
    auto transaction(Work&& work, Isolation isolation = Isolation::serializable) {
        using R = std::invoke_result_t<Work&, Connection&>;
        if constexpr (std::is_void_v<R>) {
            inTransaction([&](Connection& c) { work(c); }, isolation);
        } else {
            std::optional<R> out;
            inTransaction([&](Connection& c) { out.emplace(work(c)); }, isolation);
            return std::move(*out);
        }
    }

protected:
    virtual void inTransaction(const std::function<void(Connection&)>& work, Isolation isolation) = 0;
};

struct EngineOptions {
    std::size_t maxConnections = 32;  // connections one process opens at most (a SQLite file: 8 at most)
};

// "postgresql://..." or "postgres://..." (a libpq address) opens PostgreSQL; anything
// else is a SQLite file, ":memory:" a private in-memory database.
std::unique_ptr<Engine> openEngine(const std::string& address, const EngineOptions& options = {});
bool isPostgresAddress(std::string_view address);

std::unique_ptr<Engine> openSqliteEngine(const std::string& path, std::size_t maxConnections);
std::unique_ptr<Engine> openPostgresEngine(const std::string& address, const EngineOptions& options);

}  // namespace zenvor::server::sql
