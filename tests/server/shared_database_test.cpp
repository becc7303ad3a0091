// Several servers on one database answer alike, and the schema a database holds
// is brought up to date or, when newer than the server, refused with the reason.
#include <gtest/gtest.h>

#include <future>

#include "harness.h"
#include "migrations.h"
#include "routes.h"
#include "sqlite/connection.h"

namespace zenvor::server::servertest {
namespace {

// Runs two servers, or many threads, against one database and checks that sessions, uploads,
// device links, failed sign-ins and rankings behave as if there were a single server. The schema
// tests then open a database that is fresh, newer than the server, or older than schema versions,
// and check what opening does to it. What the servers share they share through the database; each
// has its own clock, so a test that lets time pass must move both.
constexpr const char* kApi = "/controller/soru_havuzu/api.php";

// The upload id lets the server recognise a resend: two uploads with the same id count as one.
std::vector<std::pair<std::string, std::string>> upload(const std::string& token, const std::string& uploadId) {
    return {{"action", "set_result"}, {"token", token},           {"code", "ZNV-20-0001"},
            {"student_no", "12345"},  {"question_false", "1"},   {"question_true", "2"},
            {"question_empty", "17"}, {"question_net", "1.75"},  {"puan", "8.75"},
            {"user_answer", "A *C"},  {"upload_id", uploadId}};
}

class ServerInstances : public ::testing::Test {
protected:
    // The fixture is added through one server only. The other finds the rows in the database, but
    // the tests take user ids and uids from one, where addFixture() was called.
    void SetUp() override { one.addFixture(); }
    // Declared before the servers because both take its address, and members are built in this
    // order and destroyed in reverse, so the database outlives them.
    SharedDatabase db;
    TestServer one{db.address()};
    TestServer two{db.address()};
};

TEST_F(ServerInstances, ASignInOnOneIsValidOnTheOtherAndAnUploadIsListedAtOnce) {
    auto signedIn = one.client().Post("/login_mobile.php", httplib::Params{{"user", "ayse"}, {"password", kPassword}});
    ASSERT_TRUE(signedIn);
    const std::string token = messageArgs(signedIn->body, "login").find("token")->second;

    // The session was opened on the first server, so the second can know the token only from the
    // database.
    auto stored = two.post(kApi, upload(token, "k-1"));
    ASSERT_TRUE(stored && stored->status == 200);
    EXPECT_EQ(positions(stored->body).at(0), true) << stored->body;

    auto listed = one.client().Get(("/ditrask/api.php?action=sonuclari_getir&uid=" + one.ayse.uid).c_str());
    ASSERT_TRUE(listed && listed->status == 200);
    EXPECT_NE(listed->body.find("12345"), std::string::npos) << listed->body;
    // The resend reaches the other server and still stores nothing new.
    auto again = one.post(kApi, upload(token, "k-1"));
    // The repeated upload gets the same answer as the first, including the id, so the app can't
    // tell a resend from a first success.
    EXPECT_EQ(positions(again->body), positions(stored->body));
    EXPECT_EQ(two.store.resultsFor(one.ayse.uid).size(), 1u);
}

TEST_F(ServerInstances, CatalogueQrLookupDeviceLinksAndRankingAreTheSameOnBoth) {
    const std::string ayse = one.store.openSession(one.ayse.id);
    const std::string mehmet = two.store.openSession(one.mehmet.id);
    auto reg = [](TestServer& srv, const std::string& tok, const std::string& fcm) {
        auto res = srv.post("/controller/fcm/api.php",
                            {{"action", "set_fcm"}, {"token", tok}, {"fcm", fcm}, {"device_id", "D-1"}, {"os", "android"}});
        return positions(res->body).at(0);
    };
    EXPECT_EQ(reg(one, ayse, "fcm-ayse"), true);
    // Refused on two grounds that the second server has to read from the database: the device is
    // linked to Ayşe, and the push token is not the one stored.
    EXPECT_EQ(reg(two, mehmet, "fcm-other"), false);  // the link made on one holds on two

    // The ranking request also stores a result for D-1. The second server therefore answers with
    // that result already present, and its figures must still be the same.
    for (const char* path : {"/vantrel/optik.php", "/vantrel/ranker.php?uid=D-1&sid=201&il=34&ilce=5&score=3&d=3&y=0&b=17&oc=A"}) {
        auto a = one.client().Get(path);
        auto b = two.client().Get(path);
        ASSERT_TRUE(a && b) << path;
        EXPECT_EQ(a->body, b->body) << path;
    }
    auto lookup = two.post("/controller/soru_havuzu/api.php/login.php",
                           {{"code", "ZNV-30-0001"}, {"action", "get_test"}, {"token", ayse}});
    EXPECT_NE(lookup->body.find("Deneme 2"), std::string::npos) << lookup->body;
}

// The same device claimed by two users at once through two servers: one wins, the
// other is refused, and the loser never moves the link.
TEST_F(ServerInstances, RacingRegistrationsAndResendsSettleAsIfInTurn) {
    for (int round = 0; round < 10; ++round) {
        // A new device each round, so both claims start from an unlinked one and either may win.
        const std::string device = "R-" + std::to_string(round);
        auto claim = [&](Store& store, std::int64_t user, const std::string& fcm) {
            // The task copies user, token and device, because claim's parameters are gone by the
            // time it runs. The store is taken by reference and lives as long as the fixture.
            return std::async(std::launch::async, [&store, user, fcm, device] {
                return store.registerDevice({device, user, fcm, "android"});
            });
        };
        auto a = claim(one.store, one.ayse.id, "fcm-a");
        auto b = claim(two.store, one.mehmet.id, "fcm-b");
        const DeviceLink first = a.get(), second = b.get();
        // The two sums together demand one linked and one refused. Two winners, two refusals or
        // any third outcome would fail.
        EXPECT_EQ((first == DeviceLink::linked) + (second == DeviceLink::linked), 1) << device;
        EXPECT_EQ((first == DeviceLink::refused) + (second == DeviceLink::refused), 1) << device;
        const auto kept = one.store.registration(device);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->userId, first == DeviceLink::linked ? one.ayse.id : one.mehmet.id) << device;

        NewResult r{one.ayse.uid, one.ayse.id, "201", "ZNV-20-0001", "7", 2, 1, 17, 1.75, 8.75, "A", "34", "5"};
        // Both tasks hold r by reference. They are waited for below, before the round ends and r
        // goes away.
        auto x = std::async(std::launch::async, [&] { return one.store.addResultKeyed(r, "same-" + device); });
        auto y = std::async(std::launch::async, [&] { return two.store.addResultKeyed(r, "same-" + device); });
        // The same key must give the same result id on both servers, whichever of them stored it.
        EXPECT_EQ(x.get(), y.get()) << device;
    }
    // Twenty calls were made, two a round, and ten results remain.
    EXPECT_EQ(one.store.resultsFor(one.ayse.uid).size(), 10u);
}

// Guesses spread over the servers behind a proxy still count together.
TEST_F(ServerInstances, FailedSignInsOnOneLockTheNameOnTheOther) {
    auto signIn = [](TestServer& srv, const char* password) {
        return srv.client().Post("/login_mobile.php", httplib::Params{{"user", "ayse"}, {"password", password}})->body;
    };
    // The five failures are split, three on the second server and two on the first, so neither has
    // seen five itself. Only a shared count can lock the name.
    for (int i = 0; i < 5; ++i) signIn(i % 2 ? one : two, "yanlis");
    // The right password is refused as well while the name is locked, on either server.
    EXPECT_NE(signIn(one, kPassword).find(kTooManyAttempts), std::string::npos);
    EXPECT_NE(signIn(two, kPassword).find(kTooManyAttempts), std::string::npos);
    // Both clocks move, since each server judges the lock by its own. After sixteen minutes the
    // lock has run out and the right password works again.
    one.clock.time += std::chrono::minutes(16);
    two.clock.time += std::chrono::minutes(16);
    EXPECT_NE(signIn(two, kPassword).find("zenvor://login?"), std::string::npos);
}

// Many workers writing and reading at once on one store: every write lands, and
// no reader is turned away while a writer holds the database.
TEST(ServerConcurrency, WorkersWritingAndReadingAtOnceLoseNothing) {
    SharedDatabase db;
    FixedClock clock{fixtureTime()};
    Store store({db.address(), PasswordCost::minimum()}, clock);
    // Futures from std::async wait for their task when destroyed. Declared after the store, they
    // go first, so no worker outlives it.
    std::vector<std::future<std::size_t>> workers;
    for (int w = 0; w < 8; ++w)
        workers.push_back(std::async(std::launch::async, [&store, w] {
            std::size_t seen = 0;
            for (int i = 0; i < 25; ++i) {
                store.addResult({"cihaz-" + std::to_string(w), std::nullopt, "201", "", "", 1, 0, 0, 1, 5, "A", "34", "5"});
                // Each worker writes and counts under its own device id, so the count can't be
                // disturbed by the others and ends at 25.
                seen = store.resultsFor("cihaz-" + std::to_string(w)).size();
                store.ranking("201", "34", "5");
            }
            return seen;
        }));
    // get() also rethrows what a worker threw, so a write or read refused because the database was
    // busy fails the test here.
    for (auto& w : workers) EXPECT_EQ(w.get(), 25u);
    // The 8 workers stored 8 * 25 = 200 results. The ranking gives 8 as participation, the number
    // of devices, while the standing counts each result and the one asked about: 200 + 1 = 201.
    EXPECT_EQ(store.ranking("201", "34", "5").genelKatilim, 8);
    EXPECT_EQ(store.standing("201", 0).total, 201);
}

TEST(ServerSchema, AFreshDatabaseIsAtTheLatestVersionAndOpeningAgainChangesNothing) {
    SharedDatabase db;
    FixedClock clock{fixtureTime()};
    {
        Store store({db.address(), PasswordCost::minimum()}, clock);
        // Opening the store has already migrated the database, so a further call finds nothing to
        // do and returns the latest version.
        EXPECT_EQ(migrate(store.engine()), latestSchemaVersion());
        store.addUser({"ayse", "p", "Ayşe", "2001", "34", "5", ""});
    }
    Store again({db.address(), PasswordCost::minimum()}, clock);
    // The user was added before the first store was closed, so signing in shows that reopening
    // kept the data.
    EXPECT_TRUE(again.signIn("ayse", "p"));
    // A single version row remains; a second opening must not add another.
    EXPECT_EQ(again.engine().run("SELECT COUNT(*) FROM schema_version").integer(0, 0), 1);
}

TEST(ServerSchema, ADatabaseOfANewerServerIsRefusedWithTheReason) {
    SharedDatabase db;
    FixedClock clock{fixtureTime()};
    {
        Store store({db.address(), PasswordCost::minimum()}, clock);
        // One above the latest version is the nearest case that has to be refused. The store is
        // closed before the next one opens, as the check happens on opening.
        store.engine().run("UPDATE schema_version SET version = ?1", {latestSchemaVersion() + 1});
    }
    try {
        // The constructor itself throws, so no store exists that could write to a schema it does
        // not know.
        Store newer({db.address(), PasswordCost::minimum()}, clock);
        FAIL() << "a newer schema was opened";
    } catch (const NewerSchemaError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("schema version " + std::to_string(latestSchemaVersion() + 1)), std::string::npos) << what;
        EXPECT_NE(what.find("newer"), std::string::npos) << what;
    }
}

// A file written before the schema had versions keeps its rows and gains the indexes.
TEST(ServerSchema, AnUnversionedFileIsBroughtUpToDate) {
    if (onPostgres()) GTEST_SKIP() << "only SQLite files predate schema versions";
    TempDatabaseFile file;
    {
        // Builds the old file by hand, without a schema_version table. The block closes this
        // connection before the store opens the same file.
        sqlite::Connection old(file.path(), sqlite::Connection::Mode::Create);
        old.execute(R"sql(
CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL, uid TEXT NOT NULL UNIQUE, student_code_digest TEXT UNIQUE, il TEXT NOT NULL,
  ilce TEXT NOT NULL);
CREATE TABLE results(id INTEGER PRIMARY KEY, owner_uid TEXT NOT NULL, user_id INTEGER REFERENCES users(id)
  ON DELETE SET NULL, sid TEXT NOT NULL, code TEXT NOT NULL, student_no TEXT NOT NULL, dogru INTEGER NOT NULL,
  yanlis INTEGER NOT NULL, bos INTEGER NOT NULL, net REAL NOT NULL, puan REAL NOT NULL, oc TEXT NOT NULL,
  il TEXT NOT NULL, ilce TEXT NOT NULL, tarih TEXT NOT NULL);
CREATE INDEX results_owner ON results(owner_uid);
CREATE INDEX results_sid ON results(sid);
CREATE TABLE secrets(name TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO secrets VALUES('code_salt', 'eski-tuz');
INSERT INTO results(owner_uid, sid, code, student_no, dogru, yanlis, bos, net, puan, oc, il, ilce, tarih)
  VALUES('cihaz-1', '201', '', '', 3, 1, 16, 2.75, 13.75, 'AB', '34', '5', '01.09.2024 10:00');
)sql");
    }
    FixedClock clock{fixtureTime()};
    Store store({file.path(), PasswordCost::minimum()}, clock);
    ASSERT_EQ(store.resultsFor("cihaz-1").size(), 1u);
    // 2.75 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(store.resultsFor("cihaz-1")[0].net, 2.75);
    EXPECT_EQ(store.engine().run("SELECT version FROM schema_version").integer(0, 0), latestSchemaVersion());
    // The update replaces an index: results_test_place must now exist and the old results_sid must
    // be gone.
    EXPECT_FALSE(store.engine().run("SELECT 1 FROM sqlite_master WHERE name = 'results_test_place'").empty());
    EXPECT_TRUE(store.engine().run("SELECT 1 FROM sqlite_master WHERE name = 'results_sid'").empty());
    // The secret already in the file is kept and not replaced by a new one during the update.
    EXPECT_EQ(store.engine().run("SELECT value FROM secrets WHERE name = 'code_salt'").text(0, 0), "eski-tuz");
}

}  // namespace
}  // namespace zenvor::server::servertest
