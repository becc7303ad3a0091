// The working copy: made from the packaged copy when missing or older, kept otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/working_copy.h"
#include "catalogue_fixture.h"

namespace zenvor::testing {
namespace {

using namespace std::chrono_literals;

// The packaged and the updated catalogue differ in date and book name, "paket" and "Paketteki"
// against "guncel" and "Guncel". Checking either one tells which copy a manager opened.
class WorkingCopy : public CatalogueFixture {
protected:
    WorkingCopy() { MakePackaged({MakeTest("1", "9", "U", "Paketteki")}, "paket"); }

    // Gives the working copy a catalogue of its own, as an update would.
    void UpdateWorkingCopy() {
        ASSERT_TRUE(Manager().ReplaceCatalogue("guncel", {MakeTest("2", "9", "U", "Guncel")}).committed);
    }
    // Moves a file's time back instead of waiting, so which copy is older does not hang on the
    // clock or on the resolution of file times.
    void Age(const fs::path& file, std::chrono::hours by) {
        fs::last_write_time(file, fs::last_write_time(file) - by);
    }
};

TEST_F(WorkingCopy, AMissingWorkingCopyIsCopiedFromThePackagedOne) {
    EXPECT_TRUE(Manager().Guncelmi("paket"));
    EXPECT_TRUE(fs::exists(working()));
}

TEST_F(WorkingCopy, ANewerWorkingCopyIsKept) {
    UpdateWorkingCopy();
    // The working copy was just written; ageing the packaged one puts a clear hour between them.
    Age(packaged(), 1h);
    EXPECT_TRUE(Manager().Guncelmi("guncel"));
}

TEST_F(WorkingCopy, AnOlderWorkingCopyIsReplacedWithItsLeftoverJournal) {
    UpdateWorkingCopy();
    Age(working(), 1h);
    // SQLite takes a "-journal" file beside a database as its rollback journal, so one left from
    // the old copy must not stay next to the new one. concat changes the path it is called on,
    // hence the temporary path.
    std::ofstream(fs::path(working()).concat("-journal")) << "left by an interrupted run";
    auto db = Manager();
    EXPECT_TRUE(db.Guncelmi("paket"));
    EXPECT_EQ(db.TestGetir("1").kitap_adi, "Paketteki");
    EXPECT_FALSE(fs::exists(fs::path(working()).concat("-journal")));
}

TEST_F(WorkingCopy, AWorkingCopyOutlivesAMissingPackagedCopy) {
    UpdateWorkingCopy();
    fs::remove(packaged());
    // With nothing to compare against, the working copy is used as it is.
    EXPECT_TRUE(Manager().Guncelmi("guncel"));
}

TEST_F(WorkingCopy, WithNeitherCopyTheDatabaseIsUnusableAndTheScreensGetEmptyResults) {
    fs::remove(packaged());
    auto db = Manager();
    // Reads give empty results and do not throw, while ReplaceCatalogue reports the failure
    // through committed.
    EXPECT_TRUE(db.illeriGetir().empty());
    EXPECT_TRUE(db.siniflariGetir().empty());
    EXPECT_EQ(db.TestGetir("1").test_no, "-1");
    EXPECT_FALSE(db.Guncelmi("paket"));
    EXPECT_FALSE(db.ReplaceCatalogue("yeni", {}).committed);
    EXPECT_TRUE(log.contains("packaged database not found: " + packaged().string()));
    // The failed attempts must not leave a file behind, since a later start could take it for a
    // working copy.
    EXPECT_FALSE(fs::exists(working()));
}

TEST_F(WorkingCopy, AWorkingCopyThatCannotBeOpenedNamesItsPath) {
    // Something exists at the path, so this is not the missing-copy case above: opening fails and
    // the error is thrown to the caller.
    fs::create_directories(working());  // a folder where the file should be
    try {
        Manager().siniflariGetir();
        FAIL() << "no exception";
    } catch (const SqliteException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(working().string()));
    }
}

}  // namespace
}  // namespace zenvor::testing
