// The one SQLite layer: what the catalogue, the outbox and the server's engine rely on.
#include "sqlite/connection.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

namespace zenvor::sqlite {
namespace {

namespace fs = std::filesystem;

class SqliteLayer : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and the database lives in memory, so rows left
    // by one test never reach another. db is constructed before this body runs, so the table can
    // be created here.
    SqliteLayer() : db(":memory:", Connection::Mode::Create) {
        db.execute("CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, x REAL, s TEXT)");
    }
    Connection db;
};

// Each column read back by its parts, as the server's engine reads rows, beside the
// catalogue's 32-bit reading of the same row.
TEST_F(SqliteLayer, TypedReadsKeepSixtyFourBitIntegersRealsTextAndNull) {
    struct Case {
        const char* name;
        std::int64_t n;
    };
    // Values past 32 bits expose a narrowed bind or read: 1 << 40 cut to its low 32 bits would
    // come back as 0, and the largest value as -1.
    const Case cases[] = {
        {"zero", 0},
        {"beyond 32 bits", std::int64_t{1} << 40},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute("DELETE FROM t");
        Statement insert(db, "INSERT INTO t(n, x, s) VALUES(?1, ?2, ?3)");
        insert.bind(1, c.n);
        insert.bind(2, 2.75);
        // A null text column reads as "" further down, so type() is what tells null from an empty
        // string.
        insert.bindNull(3);
        EXPECT_FALSE(insert.step());
        EXPECT_EQ(db.changes(), 1);
        EXPECT_GT(db.lastInsertId(), 0);

        Statement read(db, "SELECT n, x, s FROM t WHERE id = ?1", Statement::Use::Reused);
        // The SELECT inserts nothing, so lastInsertId() still names the row written above. As id
        // is the primary key, one row matches and the second step() returns false.
        read.bind(1, db.lastInsertId());
        ASSERT_TRUE(read.step());
        EXPECT_EQ(read.type(0), ColumnType::Integer);
        EXPECT_EQ(read.integer(0), c.n);
        EXPECT_EQ(read.type(1), ColumnType::Real);
        EXPECT_DOUBLE_EQ(read.real(1), 2.75);
        EXPECT_EQ(read.type(2), ColumnType::Null);
        EXPECT_EQ(read.text(2), "");
        EXPECT_FALSE(read.step());
    }
}

TEST_F(SqliteLayer, TextWithAnEmbeddedNulReadsBackWhole) {
    // The length is given because the constructor would otherwise stop at the NUL and keep only
    // "a". The string_view then carries the length 3 into bind().
    const std::string text("a\0b", 3);
    Statement insert(db, "INSERT INTO t(s) VALUES(?1)");
    insert.bind(1, std::string_view(text));
    insert.step();
    Statement read(db, "SELECT s FROM t");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.type(0), ColumnType::Text);
    EXPECT_EQ(read.text(0), text);
}

TEST_F(SqliteLayer, AReusedStatementRunsAgainAfterResetAndClearedBindingsAreNull) {
    // One statement runs three times: 7 is bound once, survives reset() into the second run, and
    // is dropped by clearBindings() before the third. In id order the rows therefore hold 7, 7 and
    // null.
    Statement insert(db, "INSERT INTO t(n) VALUES(?1)", Statement::Use::Reused);
    insert.bind(1, std::int64_t{7});
    insert.step();
    insert.reset();
    insert.step();  // bindings kept
    insert.reset();
    insert.clearBindings();
    insert.step();
    const Table t = query(db, "SELECT n FROM t ORDER BY id");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(textOf(t.rows[0][0]), "7");
    EXPECT_EQ(textOf(t.rows[1][0]), "7");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.rows[2][0]));
}

TEST_F(SqliteLayer, ReadOnlyTellsReadsFromWrites) {
    struct Case {
        const char* sql;
        bool readOnly;
    };
    // The statements are prepared but never stepped, so the table stays as it was.
    for (const Case& c : {Case{"SELECT n FROM t", true}, Case{"INSERT INTO t(n) VALUES(1)", false},
                          Case{"UPDATE t SET n = 2", false}, Case{"DELETE FROM t", false}}) {
        EXPECT_EQ(Statement(db, c.sql).readOnly(), c.readOnly) << c.sql;
    }
}

TEST_F(SqliteLayer, FailuresAreSqliteExceptionsWithSqlitesText) {
    // An unknown table is noticed while the SQL is prepared, so the constructor throws. The
    // duplicate key below passes preparation and is noticed only when step() runs the insert.
    EXPECT_THROW(Statement(db, "SELECT nothing FROM nowhere"), SqliteException);
    db.execute("CREATE TABLE u(k TEXT UNIQUE)");
    db.execute("INSERT INTO u VALUES('a')");
    Statement again(db, "INSERT INTO u VALUES('a')");
    try {
        again.step();
        FAIL() << "a duplicate key was stored";
    } catch (const SqliteException& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
}

TEST(SqliteFile, AMissingFileIsNotCreatedWhenOpenedForReadWriteAndTheErrorNamesIt) {
    const fs::path file = fs::temp_directory_path() / ("zenvor-sqlite-missing-" + std::to_string(::getpid()));
    fs::remove(file);
    try {
        Connection c(file, Connection::Mode::ReadWrite);
        FAIL() << "opened a file that is not there";
    } catch (const SqliteException& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(file));
}

// Without a wait, a second connection's write fails at once while the first one's
// transaction holds the file (the server's engine therefore sets one), and goes
// through once the transaction has ended.
TEST(SqliteFile, ABusyDatabaseFailsAtOnceWithoutAWaitAndTakesWritesOnceFree) {
    const fs::path file = fs::temp_directory_path() / ("zenvor-sqlite-busy-" + std::to_string(::getpid()));
    fs::remove(file);
    Connection first(file, Connection::Mode::Create);
    first.execute("CREATE TABLE t(n INTEGER)");
    Connection second(file, Connection::Mode::ReadWrite);
    {
        Transaction holding(first);
        first.execute("INSERT INTO t VALUES(1)");
        // The insert above made the first connection's transaction a writer, and SQLite allows one
        // writer at a time, so this must run before commit().
        EXPECT_THROW(second.execute("INSERT INTO t VALUES(2)"), SqliteException);
        holding.commit();
    }
    second.waitWhenBusy(std::chrono::seconds(5));
    second.execute("INSERT INTO t VALUES(2)");  // nothing holds it now
    // The count is 2, one row from each connection: the refused insert left nothing behind.
    // query() yields a 32-bit integer here, so the expected Value must hold the same type.
    EXPECT_EQ(query(first, "SELECT COUNT(*) FROM t").rows[0][0], Value(std::int32_t{2}));
    fs::remove(file);
}

}  // namespace
}  // namespace zenvor::sqlite
