// Deleting and inserting tests: statements of 500 rows, a failing batch skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace zenvor::testing {
namespace {

using ::testing::ElementsAre;

// Rows of a multi-row INSERT: one "(?,?,?,?,?,?,?)" group each.
std::size_t RowsIn(const std::string& sql) {
    // Counts the placeholder groups. Searching on from one character past each hit cannot count a
    // group twice, because the pattern begins with its only opening bracket.
    std::size_t rows = 0;
    for (auto at = sql.find("(?,?,?,?,?,?,?)"); at != std::string::npos; at = sql.find("(?,?,?,?,?,?,?)", at + 1))
        ++rows;
    return rows;
}

// Reads the file over its own connection, so the count does not depend on the manager's queries.
// std::get throws if the count does not arrive as a 32-bit integer.
std::size_t CountTests(const std::filesystem::path& working) {
    sqlite::Connection raw(working, sqlite::Connection::Mode::ReadWrite);
    return static_cast<std::size_t>(std::get<std::int32_t>(sqlite::query(raw, "SELECT count(*) FROM testler").rows[0][0]));
}

class DatabaseWrites : public CatalogueFixture {
protected:
    // The catalogue starts empty, so the counts below are exactly what each test inserted.
    DatabaseWrites() { MakePackaged({}); }
};

TEST_F(DatabaseWrites, ThousandAndOneTestsGoInThreeStatementsOf500500And1) {
    auto db = Manager();
    db.TestleriEkle(ManyTests(1001));
    std::vector<std::size_t> rows;
    for (const auto& sql : StatementsStartingWith("INSERT INTO Testler")) rows.push_back(RowsIn(sql));
    // 1001 rows split into 500, 500 and a remainder of 1. The one-row statement shows that the
    // last, partly filled batch is not dropped.
    EXPECT_THAT(rows, ElementsAre(500u, 500u, 1u));
    EXPECT_EQ(CountTests(working()), 1001u);
    // List order is insertion order, and "0007"-style numbers are stored as numbers.
    const auto tests = db.TestleriGetir("Ünite", "Kitap");
    // Read back through the manager, so this also shows that the order survives the borders
    // between batches.
    ASSERT_EQ(tests.size(), 1001u);
    EXPECT_EQ(tests.front().test_no, "1");
    EXPECT_EQ(tests.back().test_no, "1001");
}

TEST_F(DatabaseWrites, ReplacingTheCatalogueUsesTheSameBatches) {
    auto db = Manager();
    ASSERT_TRUE(db.ReplaceCatalogue("2024-02-02", ManyTests(1001)).committed);
    std::vector<std::size_t> rows;
    for (const auto& sql : StatementsStartingWith("INSERT INTO Testler")) rows.push_back(RowsIn(sql));
    EXPECT_THAT(rows, ElementsAre(500u, 500u, 1u));
}

TEST_F(DatabaseWrites, AnEmptyListRunsNoStatement) {
    Manager().TestleriEkle({});
    // An INSERT without a value group is not valid SQL, so an empty list must end before a
    // statement is built.
    EXPECT_TRUE(StatementsStartingWith("INSERT").empty());
}

TEST_F(DatabaseWrites, AFailingBatchIsLoggedAndTheOthersAreInserted) {
    auto db = Manager();
    db.TestleriSil();  // makes the working copy
    EXPECT_TRUE(log.contains("Testler silindi"));
    {
        sqlite::Connection raw(working(), sqlite::Connection::Mode::ReadWrite);
        // ABORT undoes the whole statement that hit it, not just the refused row, so one bad test
        // costs its entire batch.
        raw.execute("CREATE TRIGGER refuse BEFORE INSERT ON testler WHEN NEW.test_no = 600 "
                    "BEGIN SELECT RAISE(ABORT, 'test 600 refused'); END");
    }
    db.TestleriEkle(ManyTests(1001));
    // Test 600 falls in the second batch, 501 to 1000. Those 500 rows are lost while the first 500
    // and the last one stay: 1001 - 500 = 501.
    EXPECT_EQ(CountTests(working()), 501u);
    EXPECT_TRUE(log.contains("test 600 refused"));
}

TEST_F(DatabaseWrites, TestNumbersWithLeadingZerosAreStoredAsNumbers) {
    auto db = Manager();
    db.TestleriEkle({MakeTest("007", "9", "U", "K")});
    // Looked up as "7" after being given as "007": the leading zeros are gone once the row is
    // stored.
    EXPECT_EQ(db.TestGetir("7").test_no, "7");
}

}  // namespace
}  // namespace zenvor::testing
