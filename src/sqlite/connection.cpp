/*
 * Wraps SQLite's C handles in objects that release them, and raises failed opens, prepares, binds
 * and steps as SqliteException. A Statement keeps a reference to its Connection for error texts,
 * so the connection must outlive it. Parameters are bound before the first step(), rows are read
 * between steps, and reset() comes before new values are bound. readAll() and both query() forms
 * run the steps to the end and return a Table, while Transaction sends its BEGIN, COMMIT and
 * ROLLBACK through execute().
 */
#include "sqlite/connection.h"

#include <sqlite3.h>

namespace zenvor::sqlite {

namespace {
// SQLite hands back the context given to sqlite3_trace_v2, here the address of the connection's
// observer_; for this event the last argument is the statement's text.
int onTrace(unsigned type, void* context, void* /*statement*/, void* sql) {
    if (type == SQLITE_TRACE_STMT) {
        const auto& observer = *static_cast<const StatementObserver*>(context);
        if (observer) observer(static_cast<const char*>(sql));
    }
    return 0;
}
}  // namespace

Connection::Connection(const std::filesystem::path& path, Mode mode) {
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.string().c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The detailed text lives in the handle, which SQLite usually provides even when opening
        // fails, so it is copied before the close. A null handle leaves only the general text for
        // the code.
        std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // A constructor that throws gets no destructor call, so the handle has to be closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteException("cannot open database " + path.string() + ": " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::execute(std::string_view sql) {
    // sqlite3_exec needs a terminated string; the statements here are short.
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite's allocator: it is copied, then freed, before the throw.
        // Freeing null does nothing.
        std::string why = message != nullptr ? message : lastError();
        sqlite3_free(message);
        throw SqliteException(why);
    }
}

void Connection::observe(StatementObserver observer) {
    // The trace keeps the address of observer_, so the function is stored in the member first; a
    // connection cannot be copied or moved, which keeps that address valid.
    observer_ = std::move(observer);
    if (observer_)
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, onTrace, &observer_);
    else
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
}

void Connection::waitWhenBusy(std::chrono::milliseconds wait) {
    sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

int Connection::changes() const { return sqlite3_changes(db_); }

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// A new limit of -1 only asks: SQLite returns the current value and leaves it unchanged.
int Connection::maxParameters() const { return sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1); }

std::string Connection::lastError() const { return sqlite3_errmsg(db_); }

Statement::Statement(Connection& connection, std::string_view sql, Use use)
    : connection_(connection) {
    const unsigned flags = use == Use::Reused ? SQLITE_PREPARE_PERSISTENT : 0;
    // The length is passed, so the view need not end in a zero byte. Only the first statement in
    // the text is compiled.
    const int rc = sqlite3_prepare_v3(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                                      flags, &stmt_, nullptr);
    if (rc != SQLITE_OK) throw SqliteException(connection.lastError());
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc, const char* what) const {
    if (rc != SQLITE_OK)
        throw SqliteException(std::string(what) + ": " + connection_.lastError());
}

void Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value), "bind");
}

void Statement::bind(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value), "bind");
}

void Statement::bindNull(int index) { check(sqlite3_bind_null(stmt_, index), "bind"); }

void Statement::bind(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
}

void Statement::bindRef(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8),
          "bind");
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteException(connection_.lastError());
}

void Statement::reset() {
    // The error of a failed step was already raised by step(); reset only rearms.
    sqlite3_reset(stmt_);
}

void Statement::clearBindings() { sqlite3_clear_bindings(stmt_); }

bool Statement::readOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : "";
}

Value Statement::column(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            // Keeps the low 32 bits: 4294967297 (2^32 + 1) reads as 1, so wider values need
            // integer().
            return static_cast<std::int32_t>(sqlite3_column_int(stmt_, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, column);
        case SQLITE_TEXT: {
            // The text is fetched before its size, because fetching may convert it to UTF-8 and
            // sqlite3_column_bytes then counts the converted bytes. The explicit size also keeps
            // zero bytes inside the text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
            return Blob(bytes, bytes + sqlite3_column_bytes(stmt_, column));
        }
        default:
            return std::monostate{};
    }
}

// Call this before integer(), real() or text() on the same column: once one of them has converted
// the value, SQLite leaves the reported type undefined.
ColumnType Statement::type(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER: return ColumnType::Integer;
        case SQLITE_FLOAT: return ColumnType::Real;
        case SQLITE_TEXT: return ColumnType::Text;
        case SQLITE_BLOB: return ColumnType::Blob;
        default: return ColumnType::Null;
    }
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.execute("BEGIN");
}

Transaction::~Transaction() {
    if (!open_) return;
    // An exception leaving a destructor would end the program, so a failed rollback stops here.
    try {
        connection_.execute("ROLLBACK");
    } catch (const SqliteException&) {
        // A failed statement may already have ended the transaction; nothing is left to undo.
    }
}

void Transaction::commit() {
    connection_.execute("COMMIT");
    // Reached only when COMMIT succeeded; if it threw, open_ stays true and the destructor rolls
    // back.
    open_ = false;
}

Table readAll(Statement& statement) {
    Table table;
    const int n = statement.columnCount();
    for (int c = 0; c < n; ++c) table.columns.push_back(statement.columnName(c));
    while (statement.step()) {
        auto& row = table.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) row.push_back(statement.column(c));
    }
    return table;
}

Table query(Connection& connection, std::string_view sql) { return query(connection, sql, {}); }

Table query(Connection& connection, std::string_view sql, std::initializer_list<std::string_view> texts) {
    Statement statement(connection, sql);
    int index = 1;
    // Two texts go to parameters 1 and 2. A parameter without a text stays NULL, and a text too
    // many makes bind() throw.
    for (std::string_view text : texts) statement.bind(index++, text);
    return readAll(statement);
}

}  // namespace zenvor::sqlite
