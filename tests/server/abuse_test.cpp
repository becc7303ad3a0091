// What a stranger may try without a sign-in, or with a stolen database file:
// old tokens, guessed passwords and codes, rows for tests that do not exist.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "routes.h"
#include "sqlite/connection.h"

namespace zenvor::server::servertest {
namespace {

std::string tempPath(const char* name) {
    // The process number keeps parallel runs apart, and the name keeps the files within one run
    // apart.
    return (std::filesystem::temp_directory_path() /
            ("zenvor-abuse-" + std::to_string(::getpid()) + "-" + name + ".db"))
        .string();
}

TEST(ServerAbuse, SessionsExpire) {
    FixedClock clock{fixtureTime()};
    StoreOptions options{testDatabase(), PasswordCost::minimum()};
    // The token is tried on day 29 and again on day 31, on either side of the 30-day limit. The
    // use on day 29 does not prolong the session, so the lifetime counts from its opening.
    options.sessionLifetime = std::chrono::hours(24 * 30);
    Store store(options, clock);
    User u = store.addUser({"u", "sifre", "U", "", "0", "0", ""});
    const std::string token = store.openSession(u.id);
    clock.time += std::chrono::hours(24 * 29);
    EXPECT_TRUE(store.userForToken(token));
    clock.time += std::chrono::hours(24 * 2);
    EXPECT_FALSE(store.userForToken(token));
}

class ServerThrottle : public ::testing::Test {
protected:
    void SetUp() override { srv.addFixture(); }
    // Returns the page's text, or an empty string if the server gave no answer. An ASSERT cannot
    // be used in a function that returns a value, so EXPECT records the failure and the caller
    // goes on.
    std::string signIn(const std::string& user, const std::string& password) {
        httplib::Params form{{"user", user}, {"password", password}};
        auto res = srv.client().Post("/login_mobile.php", form);
        EXPECT_TRUE(res);
        return res ? res->body : std::string();
    }
    // Each test gets a server of its own, so failed attempts counted in one test cannot lock out
    // another.
    TestServer srv;
};

TEST_F(ServerThrottle, GuessedPasswordsLockTheNameForAWhileKnownOrNot) {
    struct Row { const char* name; const char* user; };
    // Five failures lock a name. The unknown name is treated in the same way, because a different
    // answer would tell a caller which names exist.
    for (const Row& row : {Row{"known name", "ayse"}, Row{"unknown name", "kimse"}}) {
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(signIn(row.user, "yanlis").find("Kullanıcı adı veya şifre hatalı!"), std::string::npos) << row.name;
        // From now on even the right password is turned away, with one message for both.
        EXPECT_NE(signIn(row.user, kPassword).find(kTooManyAttempts), std::string::npos) << row.name;
    }
    // The requests come from the same address, so mehmet getting in shows that the lock belongs to
    // the name and not to the address.
    EXPECT_NE(signIn("mehmet", "baska-sifre").find("zenvor://login?"), std::string::npos);  // others go on
    // The server takes its time from this clock, so the test can pass the end of the lock without
    // waiting. The correct password then works again.
    srv.clock.time += std::chrono::minutes(16);
    EXPECT_NE(signIn("ayse", kPassword).find("zenvor://login?"), std::string::npos);
}

TEST_F(ServerThrottle, GuessedStudentCodesLockTheAddressForAWhile) {
    // A code arrives without a user name, so there is no name to lock and the failures are counted
    // against the address.
    auto code = [&](const std::string& c) {
        return srv.client().Get(("/aos-giris.php?ogrenci&verigonder=" + c).c_str())->body;
    };
    // Each guess is different, so the count covers failures from the address and not repeats of
    // one code. The sixth try is refused although its code is right.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(code("YANLIS-" + std::to_string(i)), "HATA|Öğrenci kodu geçersiz.");
    const std::string locked = code(kStudentCode);
    EXPECT_EQ(locked.find("OK"), std::string::npos) << locked;
    srv.clock.time += std::chrono::minutes(16);
    EXPECT_EQ(code(kStudentCode), "OK|" + srv.ayse.uid);
}

// Behind a reverse proxy every request comes from the proxy: its "X-Real-IP" names
// the client, but only when the proxy is trusted, since anyone can send the header.
TEST(ServerThrottleBehindAProxy, CodesCountPerClientOnlyForATrustedProxy) {
    struct Row { const char* name; bool trusted; bool otherClientLocked; };
    // The test client connects from 127.0.0.1. When that address is listed in trustedProxies, the
    // header names the client and the second one can still sign in. Otherwise the header is
    // ignored, both clients count as the same peer, and the second is locked out by the first
    // one's five failures.
    for (const Row& row : {Row{"trusted proxy", true, false}, Row{"untrusted peer", false, true}}) {
        ServerOptions options;
        if (row.trusted) options.trustedProxies = {"127.0.0.1"};
        TestServer srv(testDatabase(), options);
        srv.addFixture();
        auto code = [&](const char* client, const std::string& c) {
            return srv.client().Get(("/aos-giris.php?ogrenci&verigonder=" + c).c_str(), {{"X-Real-IP", client}})->body;
        };
        for (int i = 0; i < 5; ++i) code("203.0.113.7", "YANLIS-" + std::to_string(i));
        EXPECT_EQ(code("203.0.113.7", kStudentCode).find("OK"), std::string::npos) << row.name;
        EXPECT_EQ(code("198.51.100.9", kStudentCode).find("OK") == std::string::npos, row.otherClientLocked)
            << row.name;
    }
}

TEST(ServerAbuse, TheDatabaseFileIsReadableByItsOwnerAlone) {
    struct Row { const char* name; bool existsAs0644; };
    // Opening the store must narrow the rights of a file that is already there, not just pick them
    // when creating one. The chmod sets 0644 explicitly, since the mode a new file gets depends on
    // the process's umask.
    for (const Row& row : {Row{"new file", false}, Row{"existing 0644 file", true}}) {
        const std::string path = tempPath(row.existsAs0644 ? "old" : "new");
        std::filesystem::remove(path);
        if (row.existsAs0644) {
            std::ofstream created(path);
            created.close();
            ::chmod(path.c_str(), 0644);
        }
        {
            FixedClock clock{fixtureTime()};
            Store store({path, PasswordCost::minimum()}, clock);
        }
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << row.name;
        // The mask drops the file type bits, leaving the permissions: read and write for the
        // owner, nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << row.name;
        std::filesystem::remove(path);
    }
}

// A stolen file must not give the codes away for the cost of one fast digest each.
TEST(ServerAbuse, StudentCodesAreKeptAsSaltedSlowDigests) {
    std::vector<std::string> kept;
    // The same code goes into two separate databases. Equal digests would mean that one table of
    // precomputed codes fits both.
    for (const char* name : {"one", "two"}) {
        const std::string path = tempPath(name);
        std::filesystem::remove(path);
        {
            // The inner block closes the store before the test opens the file directly and reads
            // the column as it was written.
            FixedClock clock{fixtureTime()};
            Store store({path, PasswordCost::minimum()}, clock);
            store.addUser({"ogr", "sifre", "Öğrenci", "", "0", "0", "KOD12345"});
            EXPECT_TRUE(store.userForStudentCode("KOD12345"));
            EXPECT_FALSE(store.userForStudentCode("KOD12346"));
        }
        sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
        sqlite::Statement s(db, "SELECT student_code_digest FROM users");
        ASSERT_TRUE(s.step());
        kept.push_back(s.text(0));
        std::filesystem::remove(path);
    }
    EXPECT_NE(kept[0], kept[1]);  // each database its own salt
    // The value must also differ from the plain digest of the code, which could be tried quickly
    // for a great many guesses.
    EXPECT_NE(kept[0], digest("KOD12345"));
}

TEST(ServerAbuse, RankingKeepsOnlyResultsOfTestsInTheCatalogue) {
    TestServer srv;
    srv.addFixture();
    struct Row { const char* sid; std::size_t kept; };
    // Test 999 is not in the fixture's catalogue and 201 is. Both requests get status 200, so a
    // dropped result is not reported to the sender and can be seen only in the store.
    for (const Row& row : {Row{"999", 0}, Row{"201", 1}}) {
        // A separate uid per row keeps one row's stored results out of the other's count.
        const std::string uid = std::string("cihaz-") + row.sid;
        auto res = srv.client().Get(
            ("/vantrel/ranker.php?uid=" + uid + "&sid=" + row.sid + "&ilce=5&il=34&score=1&d=1&y=0&b=19&oc=A").c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << row.sid;
        EXPECT_EQ(srv.store.resultsFor(uid).size(), row.kept) << row.sid;
    }
}

}  // namespace
}  // namespace zenvor::server::servertest
