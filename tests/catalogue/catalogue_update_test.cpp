// A catalogue update from the report server's document to the stored catalogue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/catalogue_update.h"
#include "catalogue_fixture.h"

namespace zenvor::testing {
namespace {

// Inserts the texts as they are, so a caller must not pass characters XML reserves, such as & or
// <.
std::string Document(const std::string& tarih, const std::vector<std::string>& lines) {
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><data><tarih>" + tarih + "</tarih><testler>";
    for (const auto& line : lines) body += "<test>" + line + "</test>";
    return body + "</testler></data>";
}

// Starts from a packaged catalogue with two old tests and the date "eski". A test then runs an
// update and either looks for the new content or checks that the old is whole.
class CatalogueUpdate : public CatalogueFixture {
protected:
    CatalogueUpdate() {
        MakePackaged({MakeTest("1", "9", "Eski Ünite", "Eski Kitap"), MakeTest("2", "9", "Eski Ünite", "Eski Kitap")},
                     "eski");
    }

    // Makes a manager for this one update and drops it on return, so what later checks see has to
    // come from the database files and not from a manager's memory.
    CatalogueUpdateResult Update(const std::string& body) {
        auto db = Manager();
        return UpdateCatalogue(db, body, log, std::chrono::steady_clock::now());
    }

    // Looks at the date, the tests and the list of classes together, since a half-finished update
    // could leave some of them old and others new.
    void ExpectOldCatalogue() {
        auto db = Manager();
        EXPECT_TRUE(db.Guncelmi("eski"));
        EXPECT_EQ(db.TestleriGetir("Eski Ünite", "Eski Kitap").size(), 2u);
        EXPECT_EQ(db.siniflariGetir(), std::vector<std::string>{"9"});
    }
};

TEST_F(CatalogueUpdate, TheStoredDateLeavesTheCatalogueUntouched) {
    const auto result = Update(Document("eski", {}));
    EXPECT_EQ(result.status, CatalogueUpdateStatus::UpToDate);
    EXPECT_TRUE(log.contains("Guncel:True"));
    // The recorded statements prove that nothing was deleted; the content check alone would also
    // pass if the same rows had been deleted and written back.
    EXPECT_TRUE(StatementsStartingWith("DELETE").empty());
    ExpectOldCatalogue();
}

TEST_F(CatalogueUpdate, ANewDateReplacesTheTestsAndStoresTheDate) {
    const auto result = Update(Document("yeni", {"5|10|Test 1|Yeni Ünite|Yeni Kitap|Tarih|ABCDE  \n",
                                                 "6|10|Test 2|Yeni Ünite|Yeni Kitap|Tarih|EDCBA|fazla"}));
    EXPECT_EQ(result.status, CatalogueUpdateStatus::Updated);
    EXPECT_EQ(result.date, "yeni");
    for (const char* line : {"Loaded following XML <?xml", "Guncel:False", "Testler silindi", "Time : ", "db Time : "})
        EXPECT_TRUE(log.contains(line)) << line;
    auto db = Manager();
    EXPECT_TRUE(db.Guncelmi("yeni"));
    // A number that is not in the catalogue comes back as a test numbered "-1", which shows that
    // the old test 1 is gone.
    EXPECT_EQ(db.TestGetir("1").test_no, "-1");
    EXPECT_EQ(db.TestGetir("5").cevaplar, "ABCDE");
    EXPECT_EQ(db.TestGetir("6").cevaplar, "EDCBA");
    EXPECT_EQ(Update(Document("yeni", {})).status, CatalogueUpdateStatus::UpToDate);
}

TEST_F(CatalogueUpdate, TheTimingLinesFallAtTheDeletionAndAfterTheInsertion) {
    // Statements and log lines in one list, in the order they happened: the log lines
    // written since the last statement are merged in before each statement.
    std::vector<std::string> events;
    // Index of the first log line not yet copied into `events`, so no line is copied twice.
    std::size_t seen = 0;
    const auto takeLogLines = [&] {
        for (; seen < log.lines.size(); ++seen) events.push_back("LOG " + log.lines[seen].text);
    };
    DatabaseManager db({assets(), data(),
                        [&](std::string_view sql) {
                            // Log lines go in first: they were written before this statement, and
                            // the order of the list is what the test measures.
                            takeLogLines();
                            events.emplace_back("SQL " + std::string(sql));
                        }},
                       log);
    std::vector<std::string> lines;
    for (int i = 1; i <= 600; ++i) lines.push_back(std::to_string(i) + "|10|T|Yeni|Yeni|B|ABCDE");
    ASSERT_EQ(UpdateCatalogue(db, Document("yeni", lines), log, std::chrono::steady_clock::now()).status,
              CatalogueUpdateStatus::Updated);
    // Picks up the lines written after the last statement, which no further statement would bring
    // in.
    takeLogLines();

    // Prefixes are matched from the start of an event, so "LOG Time : " does not match "LOG db
    // Time : ".
    const auto first = [&](std::string_view prefix) {
        const auto it = std::find_if(events.begin(), events.end(),
                                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        EXPECT_NE(it, events.end()) << prefix;
        return it - events.begin();
    };
    const auto last = [&](std::string_view prefix) {
        const auto it = std::find_if(events.rbegin(), events.rend(),
                                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        EXPECT_NE(it, events.rend()) << prefix;
        // Turns a reverse position into a forward index. With five events and the match at index
        // 3, rend - it is 4, and taking off 1 gives 3.
        return events.rend() - it - 1;
    };
    EXPECT_LT(first("SQL DELETE FROM Testler"), first("LOG Time : "));
    EXPECT_LT(first("LOG Time : "), first("SQL INSERT INTO Testler")) << "written at the deletion";
    EXPECT_LT(last("SQL INSERT INTO Testler"), first("LOG db Time : "));
    EXPECT_LT(first("LOG db Time : "), first("SQL UPDATE ayarlar")) << "the date is not counted";
}

TEST_F(CatalogueUpdate, ANewDateWithoutTestsEmptiesTheCatalogue) {
    EXPECT_EQ(Update(Document("yeni", {})).status, CatalogueUpdateStatus::Updated);
    auto db = Manager();
    EXPECT_TRUE(db.siniflariGetir().empty());
    EXPECT_TRUE(db.Guncelmi("yeni"));
}

// The third body has a good line before a short one. It is refused before anything is deleted, so
// the good line does not get in either.
TEST_F(CatalogueUpdate, UnusableDocumentsLeaveTheOldCatalogueWhole) {
    for (const std::string& body : {std::string("Service Unavailable"), std::string("<data><testler/></data>"),
                                   Document("yeni", {"5|10|T|U|K|B|ABCDE", "6|10|T|U|K|B"})}) {
        const auto result = Update(body);
        EXPECT_EQ(result.status, CatalogueUpdateStatus::BadDocument) << body;
        EXPECT_FALSE(result.error.empty()) << body;
    }
    EXPECT_TRUE(StatementsStartingWith("DELETE").empty());
    ExpectOldCatalogue();
}

TEST_F(CatalogueUpdate, AFailingInsertionKeepsTheOldCatalogueAndDate) {
    Manager().TestGetir("1");  // makes the working copy
    {
        sqlite::Connection raw(working(), sqlite::Connection::Mode::ReadWrite);
        // The trigger is stored in the database file, so the update's own connection meets it too.
        // It refuses number 700 of 1200, a failure in the middle of the rows, and the old tests
        // and date must both survive it. The block closes this connection before the update
        // starts.
        raw.execute("CREATE TRIGGER refuse BEFORE INSERT ON testler WHEN NEW.test_no = 700 "
                    "BEGIN SELECT RAISE(ABORT, 'test 700 refused'); END");
    }
    std::vector<std::string> lines;
    for (int i = 1; i <= 1200; ++i) lines.push_back(std::to_string(i) + "|10|T|Yeni|Yeni|B|ABCDE");
    const auto result = Update(Document("yeni", lines));
    EXPECT_EQ(result.status, CatalogueUpdateStatus::Failed);
    EXPECT_THAT(result.error, ::testing::HasSubstr("test 700 refused"));
    ExpectOldCatalogue();
}

TEST_F(CatalogueUpdate, AnEmptySettingsTableGetsTheDateSoTheNextRunIsUpToDate) {
    Manager().TestGetir("1");
    {
        sqlite::Connection raw(working(), sqlite::Connection::Mode::ReadWrite);
        // With no row in the table, an update of existing rows would change nothing and the date
        // would be lost. The second run can only report UpToDate if the first one stored it.
        raw.execute("DELETE FROM ayarlar");
    }
    EXPECT_EQ(Update(Document("yeni", {"5|10|T|U|K|B|ABCDE"})).status, CatalogueUpdateStatus::Updated);
    EXPECT_EQ(Update(Document("yeni", {"5|10|T|U|K|B|ABCDE"})).status, CatalogueUpdateStatus::UpToDate);
}

TEST_F(CatalogueUpdate, AProcessKilledDuringTheInsertionLeavesTheOldCatalogueAndDate) {
    // The working copy gets a catalogue the packaged copy lacks, so only recovery of the
    // working copy itself, not a fresh copy, can pass this test.
    ASSERT_TRUE(Manager().ReplaceCatalogue("eski", {MakeTest("1", "9", "Eski Ünite", "Eski Kitap"),
                                                     MakeTest("2", "9", "Eski Ünite", "Eski Kitap")})
                    .committed);
    // Enough rows to spill past SQLite's page cache, so the file itself is being written.
    const std::vector<zenvor::Test> fresh = ManyTests(20000, 100, std::string(200, 'k'));
    // The rows are built before the fork and the manager used above is already gone, so the child
    // inherits no open SQLite connection and opens its own.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int inserts = 0;
        NullLog quiet;
        DatabaseManager db({assets(), data(),
                            [&](std::string_view sql) {
                                // SIGKILL cannot be caught, so at the thirtieth insertion the
                                // child ends with no destructor and no rollback, as in a sudden
                                // crash.
                                if (sql.rfind("INSERT INTO Testler", 0) == 0 && ++inserts == 30) raise(SIGKILL);
                            }},
                           quiet);
        db.ReplaceCatalogue("yeni", fresh);
        // Reached only if the kill did not happen. It skips the fixture's destructor, which would
        // delete the folder the parent still needs, and the parent then fails on the missing
        // signal.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The journal beside the database shows that a transaction was open. This must be checked
    // before the next manager opens the file, since SQLite then rolls back and removes the
    // journal.
    EXPECT_TRUE(fs::exists(fs::path(working()).concat("-journal"))) << "killed outside a transaction";
    ExpectOldCatalogue();
    // Number 100 is the first of the new rows, so finding it would mean that part of the
    // interrupted insertion had stayed.
    EXPECT_EQ(Manager().TestGetir("100").test_no, "-1");
}

}  // namespace
}  // namespace zenvor::testing
