// The read operations of the catalogue database, over a small packaged copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace zenvor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// GoogleTest builds a fresh fixture for each test, so every test here starts from these seven rows
// whatever an earlier one wrote. Manager() gives the object under test, and log keeps what it
// reports, SQL text included.
class DatabaseQueries : public CatalogueFixture {
protected:
    DatabaseQueries() {
        // The order of the rows is part of the data. Number 7, named "Test 2", is stored before
        // number 8, named "Test 1", so insertion order and name order differ inside Mantık.
        // Swapping them would break the insertion order test below.
        MakePackaged({
            MakeTest("7", "9", "Mantık", "Matematik 9", "Test 2", "ABCDEABCDEABCDEABCDE"),
            MakeTest("8", "9", "Mantık", "Matematik 9", "Test 1"),
            MakeTest("9", "9", "Kümeler", "Matematik 9", "Test 3"),
            MakeTest("10", "10", "Osmanlı'nın Kuruluşu", "Tarih 10", "Test 1"),
            MakeTest("11", "10", "Fonksiyonlar", "Matematik 10", "Test 1"),
            MakeTest("12", "12", "Türkiye'nin Bölgeleri", "Türkiye'nin Coğrafyası", "Test 1"),
            MakeTest("13", "Hazırlık'", "Giriş", "Hazırlık", "Test 1"),
        });
    }
};

TEST_F(DatabaseQueries, TestGetirFindsTheNumberWrittenWithOrWithoutLeadingZeros) {
    auto db = Manager();
    // The number is matched by value and comes back in its plain form: "0007" finds the row and
    // returns test_no "7", not the text that was asked for.
    for (const char* text : {"7", "007", "0007"}) {
        const zenvor::Test t = db.TestGetir(text);
        EXPECT_EQ(t.test_no, "7") << text;
        EXPECT_EQ(t.test_adi, "Test 2") << text;
        EXPECT_EQ(t.cevaplar, "ABCDEABCDEABCDEABCDE") << text;
    }
    // The logged statement holds a placeholder, which shows that the number is bound and not
    // spliced into the SQL.
    EXPECT_TRUE(log.contains("SELECT * FROM testler WHERE test_no = ?"));
}

TEST_F(DatabaseQueries, TestGetirGivesTheMinusOneRecordForUnknownOrNonDecimalNumbers) {
    auto db = Manager();
    // "99" is well formed but not in the catalogue. The others are not plain decimal numbers,
    // through blanks, letters, a fraction, an exponent or doubled signs, except the last, whose 20
    // digits exceed what 64 bits can hold. "7 " and "7.0" must not be taken for test 7.
    for (const char* text : {"99", "", "abc", "7a", " 7", "7 ", "7.0", "1e0", "0x7", "+-7", "99999999999999999999"}) {
        const zenvor::Test t = db.TestGetir(text);
        // A miss is reported in the record itself and not by an exception, so callers have to
        // compare with "-1" before they use a field.
        EXPECT_EQ(t.test_no, "-1") << '"' << text << '"';
        EXPECT_EQ(t.sinif, "-1") << '"' << text << '"';
        EXPECT_EQ(t.unite_adi, "-1") << '"' << text << '"';
        EXPECT_EQ(t.kitap_adi, "-1") << '"' << text << '"';
        EXPECT_EQ(t.brans, "-1") << '"' << text << '"';
        EXPECT_EQ(t.cevaplar, "-1") << '"' << text << '"';
    }
}

TEST_F(DatabaseQueries, ClassesSortByByteValue) {
    // Classes are text, compared byte by byte: '1' sorts before '9' and digits before 'H', so "10"
    // and "12" precede "9". Class 9 has three tests and is still listed once.
    EXPECT_THAT(Manager().siniflariGetir(), ElementsAre("10", "12", "9", "Hazırlık'"));
}

TEST_F(DatabaseQueries, NamesWithApostrophesAreFoundLikeAnyOther) {
    auto db = Manager();
    // The apostrophe belongs to the class name "Hazırlık'", while the book is "Hazırlık" without
    // one, so mixing up the two columns would show here.
    EXPECT_THAT(db.KitaplariGetir("Hazırlık'"), ElementsAre("Hazırlık"));
    EXPECT_THAT(db.KitaplariGetir("12"), ElementsAre("Türkiye'nin Coğrafyası"));
    EXPECT_THAT(db.uniteleriGetir("Türkiye'nin Coğrafyası"), ElementsAre("Türkiye'nin Bölgeleri"));
    const auto tests = db.TestleriGetir("Türkiye'nin Bölgeleri", "Türkiye'nin Coğrafyası");
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].test_no, "12");
    EXPECT_THAT(db.TestleriGetir("Osmanlı'nın Kuruluşu", "Tarih 10"), ::testing::SizeIs(1));
    // A quote that would end a spliced literal finds nothing and breaks nothing.
    EXPECT_THAT(db.KitaplariGetir("9' OR '1'='1"), ::testing::IsEmpty());
}

TEST_F(DatabaseQueries, BooksOfAClassAreDistinctAndAscending) {
    // The rows were stored with "Tarih 10" first, so this order comes from sorting and not from
    // storage.
    EXPECT_THAT(Manager().KitaplariGetir("10"), ElementsAre("Matematik 10", "Tarih 10"));
    // Three rows share this book, which must fold into one entry.
    EXPECT_THAT(Manager().KitaplariGetir("9"), ElementsAre("Matematik 9"));
}

// Mantık comes first by its first-stored name, "Test 2", and also by its smallest, "Test 1". These
// rows do not tell the two rules apart; the UnitOrder fixture does.
TEST_F(DatabaseQueries, UnitsComeOnceInTheOrderOfTheirTestNames) {
    // Mantık holds "Test 1" and "Test 2", Kümeler "Test 3".
    EXPECT_THAT(Manager().uniteleriGetir("Matematik 9"), ElementsAre("Mantık", "Kümeler"));
}

// A book whose units' tests were not stored in name order: each unit is placed by
// the name of its first-stored test (5, 1, 3), not by its smallest name (2, 1, 0).
class UnitOrder : public CatalogueFixture {
protected:
    UnitOrder() {
        MakePackaged({
            MakeTest("1", "9", "Üçgenler", "Geometri 9", "Test 5"),
            MakeTest("2", "9", "Açılar", "Geometri 9", "Test 1"),
            MakeTest("3", "9", "Üçgenler", "Geometri 9", "Test 2"),
            MakeTest("4", "9", "Çember", "Geometri 9", "Test 3"),
            MakeTest("5", "9", "Açılar", "Geometri 9", "Test 9"),
            MakeTest("6", "9", "Çember", "Geometri 9", "Test 0"),
        });
    }
};

TEST_F(UnitOrder, UnitsArePlacedByTheNameOfTheirFirstStoredTest) {
    // First-stored names give Açılar 1, Çember 3, Üçgenler 5. Sorting by the smallest name would
    // put Çember first with 0, and sorting by the largest would put Açılar last with 9.
    EXPECT_THAT(Manager().uniteleriGetir("Geometri 9"), ElementsAre("Açılar", "Çember", "Üçgenler"));
}

TEST_F(DatabaseQueries, TestsOfAUnitComeInInsertionOrderWithAllFields) {
    const auto tests = Manager().TestleriGetir("Mantık", "Matematik 9");
    ASSERT_EQ(tests.size(), 2u);
    // Test 7 comes first because it was stored first, although its name "Test 2" sorts after "Test
    // 1".
    EXPECT_EQ(tests[0].test_no, "7");
    EXPECT_EQ(tests[0].sinif, "9");
    EXPECT_EQ(tests[0].test_adi, "Test 2");
    EXPECT_EQ(tests[0].unite_adi, "Mantık");
    EXPECT_EQ(tests[0].kitap_adi, "Matematik 9");
    // The MakeTest calls above name no branch, so this value is supplied on the fixture's side.
    EXPECT_EQ(tests[0].brans, "Matematik");
    EXPECT_EQ(tests[1].test_no, "8");
}

TEST_F(DatabaseQueries, ProvincesAndDistrictsCarryTheirIdsAsDecimalText) {
    auto db = Manager();
    const auto provinces = db.illeriGetir();
    // Provinces and districts are not passed to MakePackaged; the shared fixture supplies them. A
    // change there has to be matched by the counts and positions here.
    ASSERT_EQ(provinces.size(), 3u);
    EXPECT_EQ(provinces[2].il_no, "34");
    EXPECT_EQ(provinces[2].il_adi, "İstanbul");
    // The province number is compared by value too, so "01" selects the same two districts as "1".
    for (const char* province : {"1", "01"}) {
        const auto districts = db.ilceleriGetir(province);
        ASSERT_EQ(districts.size(), 2u) << province;
        EXPECT_EQ(districts[0].ilce_no, "1757");
        EXPECT_EQ(districts[0].ilce_adi, "Aladağ");
    }
    EXPECT_TRUE(log.contains("ilce_sayi:2"));
    // Province 34 exists but has no districts in this data; that gives an empty list and no error.
    EXPECT_TRUE(db.ilceleriGetir("34").empty());
}

TEST_F(DatabaseQueries, GuncelmiComparesTheStoredDateExactly) {
    auto db = Manager();
    EXPECT_TRUE(db.Guncelmi("2024-01-01"));
    // The log line holds the stored date first and the date asked for second.
    EXPECT_TRUE(log.contains("2024-01-01 - 2024-01-01"));
    // One trailing space is enough to differ: the dates are compared as text and are not parsed.
    EXPECT_FALSE(db.Guncelmi("2024-01-01 "));
    EXPECT_FALSE(db.Guncelmi("2024-01-02"));
    db.GuncellemeYenile("2024-01-02");
    EXPECT_TRUE(db.Guncelmi("2024-01-02"));
}

TEST_F(DatabaseQueries, SqliteErrorsReachTheCallerWithSqlitesText) {
    auto db = Manager();
    db.TestGetir("7");  // makes the working copy
    {
        // The inner block closes this second connection before the manager is used again, so the
        // dropped table is already committed to the file when illeriGetir runs.
        sqlite::Connection raw(working(), sqlite::Connection::Mode::ReadWrite);
        raw.execute("DROP TABLE iller");
    }
    try {
        db.illeriGetir();
        // Reached only if nothing was thrown. Without it the test would pass silently, since the
        // check on the message sits in the handler.
        FAIL() << "no exception";
    } catch (const SqliteException& e) {
        EXPECT_THAT(e.what(), HasSubstr("no such table: iller"));
    }
}

class EmptySettings : public CatalogueFixture {
protected:
    // The nullopt stands for the date and leaves the settings table without its row, which differs
    // from a row holding an empty text.
    EmptySettings() { MakePackaged({MakeTest("1", "9", "U", "K")}, std::nullopt); }
};

TEST_F(EmptySettings, StoringTheDateAddsTheMissingRow) {
    auto db = Manager();
    EXPECT_FALSE(db.Guncelmi("2024-05-05"));
    EXPECT_TRUE(log.contains(" - 2024-05-05"));
    // With no row the stored date reads as empty text, so asking for an empty date matches.
    // Callers cannot tell "no date stored" from "empty date stored" this way.
    EXPECT_TRUE(db.Guncelmi(""));
    // The first store has to insert the row and the second to change it. An update alone would
    // touch no row here, and an insert alone would leave two.
    db.GuncellemeYenile("2024-05-05");
    EXPECT_TRUE(db.Guncelmi("2024-05-05"));
    db.GuncellemeYenile("2024-06-06");
    EXPECT_TRUE(db.Guncelmi("2024-06-06"));
    sqlite::Connection raw(working(), sqlite::Connection::Mode::ReadWrite);
    // Counted over a separate connection: two stores must still leave a single row.
    EXPECT_EQ(sqlite::query(raw, "SELECT * FROM ayarlar").rows.size(), 1u);
}

}  // namespace
}  // namespace zenvor::testing
