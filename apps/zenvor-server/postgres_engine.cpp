// PostgreSQL behind the store, through libpq: a pool of connections opened on
// demand, each statement prepared once per connection, values sent as text
// parameters. Transactions are serializable and run again when the server
// gives one up for a concurrent one's sake.
#include <libpq-fe.h>

#include <charconv>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "connection_pool.h"
#include "engine.h"

namespace zenvor::server::sql {

namespace {

constexpr int kAttempts = 20;                  // of one transaction that keeps losing to others
constexpr std::int64_t kSchemaLock = 0x5a656e76;  // advisory lock taken for schema changes

// "?N" becomes "$N" outside quoted literals.
std::string postgresText(std::string_view sql) {
    // A doubled quote flips the flag twice, so a literal holding '' stays quoted to its end. For
    // example, a = ?1 AND b = '?2' becomes a = $1 AND b = '?2'; a ? with no digit after it is left
    // alone.
    std::string out;
    out.reserve(sql.size());
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') quoted = !quoted;
        const bool parameter = !quoted && c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9';
        out += parameter ? '$' : c;
    }
    return out;
}

// Replaces libpq's default processor, which prints notices to stderr.
void quiet(void*, const char*) {}

// One libpq connection with the statements prepared on it. libpq allows a connection to be used by
// one thread at a time, so callers reach it through a pool lease.
class PgConnection final : public Connection {
public:
    explicit PgConnection(const std::string& address) {
        // The order matters: the last argument lets dbname be a whole connection string, whose
        // settings override the entries before it and are overridden by those after. An address
        // may thus set its own timeout, but not another encoding.
        const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", "client_encoding", nullptr};
        const char* values[] = {"10", "zenvor-server", address.c_str(), "UTF8", nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message is copied first because PQfinish frees the buffer it lives in. The
            // destructor does not run when the constructor throws, so the connection has to be
            // closed here.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            throw EngineError("cannot connect to PostgreSQL: " + message, "08001");
        }
        PQsetNoticeProcessor(conn_, quiet, nullptr);  // "already exists, skipping" and the like
    }
    ~PgConnection() override { PQfinish(conn_); }

    // Reads the state libpq last recorded, without asking the server, so a lost connection shows
    // up only after a call on it has failed.
    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

    void exec(const char* sql) { finish(PQexec(conn_, sql), "exec"); }

    Rows run(std::string_view sql, Params params) override {
        const std::string& name = prepared(sql);
        // Owns the parameter texts while the values array points into them. A null parameter gets
        // an empty placeholder here and a null pointer there, which libpq sends as SQL NULL,
        // unlike an empty string.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        std::vector<const char*> values;
        for (const Param& p : params) {
            if (std::holds_alternative<std::monostate>(p.value)) {
                texts.emplace_back();
                values.push_back(nullptr);
                continue;
            }
            texts.push_back(asText(p.value));
            values.push_back(texts.back().c_str());
        }
        // texts never grows past its reserve, so the pointers stay valid.
        return finish(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                     nullptr, 0),
                      "statement");
    }

private:
    static std::string asText(const Value& v) {
        if (const auto* s = std::get_if<std::string>(&v)) {
            // Text parameters end at a NUL byte; a value holding one would be cut short.
            if (s->find('\0') != std::string::npos)
                throw EngineError("a text value holds a NUL byte, which PostgreSQL cannot store", "22021");
            return *s;
        }
        if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
        // The shortest form of a double that reads back exactly needs at most 24 characters, so
        // the buffer cannot run out.
        char buf[32];
        auto end = std::to_chars(buf, buf + sizeof buf, std::get<double>(v)).ptr;  // shortest exact form
        return std::string(buf, end);
    }

    // The original SQL text is the key, so statements differing only in spacing are prepared
    // separately. The returned reference stays valid as more are added, since map nodes do not
    // move.
    const std::string& prepared(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        // Names follow the number of entries: z0, z1, z2. An entry is added only after the server
        // accepts the statement, so a failed prepare leaves its name free for the next one.
        std::string name = "z" + std::to_string(statements_.size());
        finish(PQprepare(conn_, name.c_str(), postgresText(sql).c_str(), 0, nullptr), "prepare");
        return statements_.emplace(std::string(sql), std::move(name)).first->second;
    }

    // Takes ownership of the result and clears it on every path, including the throws. The rows
    // returned hold their own copies of the cells.
    Rows finish(PGresult* result, const char* what) {
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{result};
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // libpq returns a null result when it runs out of memory or cannot send. The text then
            // comes from the connection and the state stays empty, so the transaction loop does
            // not retry it.
            const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw EngineError(std::string(what) + ": " + message, state ? state : "");
        }
        const int columns = PQnfields(result);
        const int count = PQntuples(result);
        Rows rows(columns);
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < columns; ++c) {
                // Built in place: GCC 12 takes a moved temporary variant for uninitialised.
                Value cell;
                if (!PQgetisnull(result, r, c))
                    cell.emplace<std::string>(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c)));
                rows.add(std::move(cell));
            }
        // The count arrives as text, and is empty for commands such as BEGIN; changed then keeps
        // its initial value.
        const char* changed = PQcmdTuples(result);
        if (changed && *changed) std::from_chars(changed, changed + std::char_traits<char>::length(changed), rows.changed);
        return rows;
    }

    PGconn* conn_ = nullptr;
    std::map<std::string, std::string, std::less<>> statements_;
};

// Serialization failure and deadlock: the transaction may succeed when run again.
bool worthRetrying(const std::string& state) { return state == "40001" || state == "40P01"; }

class PostgresEngine final : public Engine {
public:
    // The address is captured by copy because the pool calls the function long after the
    // constructor's argument may be gone.
    PostgresEngine(const std::string& address, const EngineOptions& options)
        : pool_([address] { return std::make_unique<PgConnection>(address); }, options.maxConnections) {}

    Dialect dialect() const override { return Dialect::postgresql; }

    // Runs outside an explicit transaction, so the statement commits by itself, and a failure goes
    // straight to the caller without another attempt.
    Rows run(std::string_view sql, Params params) override {
        Lease lease(pool_);
        return lease->run(sql, params);
    }

protected:
    // The work may run up to kAttempts times, each time in a new transaction. Whatever it changes
    // outside the database is not undone by a rollback, so it must tolerate being repeated.
    void inTransaction(const std::function<void(Connection&)>& work, Isolation isolation) override {
        std::minstd_rand jitter(std::random_device{}());
        for (int attempt = 1;; ++attempt) {
            Lease lease(pool_);
            lease->exec(isolation == Isolation::serializable ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                        : isolation == Isolation::readCommitted ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                                                                : "BEGIN");
            try {
                // The lock belongs to the transaction and is released by its commit or rollback. A
                // second exclusive transaction waits here until the first has ended.
                if (isolation == Isolation::exclusive) lease->run("SELECT pg_advisory_xact_lock(?1)", {kSchemaLock});
                work(*lease);
                // Stays inside the try because a serializable transaction can be refused as late
                // as its commit, and that refusal must lead to another run too.
                lease->exec("COMMIT");
                return;
            } catch (const EngineError& e) {
                rollback(*lease);
                // Other errors would recur on a rerun, so they go to the caller at once, as does a
                // conflict on the twentieth attempt.
                if (!worthRetrying(e.state()) || attempt == kAttempts) throw;
            } catch (...) {
                rollback(*lease);
                throw;
            }
            // The random wait keeps rivals from colliding again in step, and its range grows with
            // each loss: below 200 microseconds after the first attempt, below 3800 after the
            // nineteenth.
            std::this_thread::sleep_for(std::chrono::microseconds(jitter() % (200 * attempt)));
        }
    }

private:
    // A failing rollback, for example on a lost connection, is swallowed so that the caller sees
    // the error that ended the transaction.
    static void rollback(PgConnection& c) {
        try {
            c.exec("ROLLBACK");
        } catch (...) {
        }
    }

    using Lease = ConnectionPool<PgConnection>::Lease;
    ConnectionPool<PgConnection> pool_;
};

}  // namespace

std::unique_ptr<Engine> openPostgresEngine(const std::string& address, const EngineOptions& options) {
    return std::make_unique<PostgresEngine>(address, options);
}

}  // namespace zenvor::server::sql
