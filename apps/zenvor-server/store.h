#pragma once
// The server's persistent state: users and their sessions, the tests with their
// QR codes (which are also the catalogue), the results sent by devices and users,
// and the devices' push registrations. Kept in one SQLite file or in a PostgreSQL
// database; with PostgreSQL any number of servers share it, since nothing of
// this is kept in the process.
// Safe to call from the HTTP server's worker threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "credentials.h"
#include "platform/clock.h"
#include "engine.h"

namespace zenvor::server {

struct User {
    std::int64_t id = 0;
    std::string username;
    std::string displayName;
    std::string uid;   // the user id handed out by the student sign-in
    std::string il;    // province number, "0" when unknown
    std::string ilce;  // district number, "0" when unknown
};

struct NewUser {
    std::string username;
    std::string password;
    std::string displayName;
    std::string uid;
    std::string il = "0";
    std::string ilce = "0";
    std::string studentCode;  // sign-in code of a student; empty for none
};

struct Test {
    std::int64_t testNo = 0;
    std::string qrCode;  // text printed in the book's QR code; empty for none
    std::string sinif;
    std::string testAdi;
    std::string uniteAdi;
    std::string kitapAdi;
    std::string brans;
    std::string cevaplar;  // answer key, one of "A".."E" per question
    int type = 0;          // wrong answers that cancel one correct answer; 0: none
};

struct NewResult {
    std::string ownerUid;               // device identifier or user id it is listed under
    std::optional<std::int64_t> userId; // the signed-in user who sent it, if any
    std::string sid;                    // test number as text
    std::string code;                   // QR code of the test, when sent from a scan
    std::string studentNo;
    int dogru = 0;
    int yanlis = 0;
    int bos = 0;
    double net = 0;
    double puan = 0;
    std::string oc;  // the answers, one character per question
    std::string il = "0";
    std::string ilce = "0";
};

struct Result : NewResult {
    std::int64_t id = 0;
    std::string tarih;  // when it was stored, "dd.mm.yyyy hh:mm" UTC
};

struct Ranking {
    double genelOrtalama = 0, ilOrtalama = 0, ilceOrtalama = 0;  // average nets
    std::int64_t genelKatilim = 0, ilKatilim = 0, ilceKatilim = 0;  // distinct participants
};

// Where a net stands among the stored results of a test.
struct Standing {
    std::int64_t rank = 1;   // 1 + results with a higher net
    std::int64_t total = 1;  // stored results plus the one asked about
};

// What a push registration did to the device's link to a user.
enum class DeviceLink {
    linked,   // the device was unknown; it is now the user's
    renewed,  // already the user's; push token and system updated
    moved,    // another user's, but the same push token proves the same installation
    refused,  // another user's and a different push token: nothing changed
};

struct Registration {
    std::string deviceId;
    std::int64_t userId = 0;
    std::string fcm;
    std::string os;
};

// A list longer than this would be a reply of hundreds of kilobytes for the app to read.
inline constexpr std::size_t kMaxListedResults = 1000;

struct StoreOptions {
    std::string path = ":memory:";  // SQLite file (made private to its owner) or a postgresql:// address
    PasswordCost passwordCost = PasswordCost::interactive();  // cost of password and code hashes
    std::chrono::seconds sessionLifetime = std::chrono::hours(24 * 30);  // then a token is refused
    std::size_t maxConnections = 32;  // database connections this process opens at most (SQLite: 8)
};

class Store {
public:
    // Opens the database and brings its schema up to date. Throws
    // sql::EngineError when it cannot be opened, NewerSchemaError for a database
    // written by a newer server.
    Store(const StoreOptions& options, const Clock& clock);

    sql::Engine& engine() { return *db_; }

    const Clock& clock() const { return clock_; }

    // True when no user, test or result is stored.
    bool isEmpty();

    // An empty uid gets a fresh random one. Throws std::invalid_argument for a
    // name or uid already taken.
    User addUser(const NewUser& user);
    std::optional<User> signIn(const std::string& username, const std::string& password);
    std::optional<User> userForStudentCode(const std::string& code);

    // Returns the new token; only its digest is kept.
    std::string openSession(std::int64_t userId);
    // Empty for an empty, unknown, expired or malformed token.
    std::optional<User> userForToken(const std::string& token);

    // Adds the tests in one step and moves the catalogue date on. Throws
    // std::invalid_argument for a field holding "|" or a key outside "A".."E".
    void addTests(const std::vector<Test>& tests);
    std::vector<Test> tests();
    std::optional<Test> testByCode(const std::string& code);
    std::optional<Test> testByNumber(const std::string& testNo);
    // Changes with every change of the catalogue; empty before the first test.
    std::string catalogueDate();

    std::int64_t addResult(const NewResult& result);
    // As addResult, unless the same user already sent a result under `uploadId`: then
    // that result's id. A client that resends after a lost reply gets no duplicate.
    std::int64_t addResultKeyed(const NewResult& result, const std::string& uploadId);
    // As addResult, unless an identical result of the same owner is stored: then its id.
    std::int64_t addResultOnce(const NewResult& result);
    // The results listed under `uid`: its own and those of users signed in on that
    // device, newest first, the newest kMaxListedResults of them.
    std::vector<Result> resultsFor(const std::string& uid);
    // Deletes only a result that resultsFor(uid) lists; false otherwise.
    bool deleteResult(const std::string& uid, std::int64_t resultId);
    Ranking ranking(const std::string& sid, const std::string& il, const std::string& ilce);
    Standing standing(const std::string& sid, double net);
    // True when a user has this uid: it must not pass for a device's id.
    bool isUserId(const std::string& uid);

    // One registration per device. The first links the device to its user; a
    // later one by another user moves the link only when it carries the push
    // token stored for the device, which only that installation holds.
    DeviceLink registerDevice(const Registration& registration);
    std::optional<Registration> registration(const std::string& deviceId);

    // Counts one attempt under `key` and tells whether it is within `maxAttempts`
    // of the window that began with the first counted one, in one step.
    bool takeAttempt(const std::string& key, int maxAttempts, std::chrono::seconds window);
    // Takes back one counted attempt that turned out not to count (a success
    // that must not clear the key, an attempt turned away before it was tried).
    void returnAttempt(const std::string& key);
    // Forgets the keys whose windows have ended.
    void sweepAttempts(std::chrono::seconds window);

    // Forgets every attempt counted under `key`.
    void clearFailures(const std::string& key);

private:
    std::string nowText(const char* format) const;
    std::string timeText(std::chrono::system_clock::time_point t, const char* format) const;
    std::string codeDigest(const std::string& code) const;
    std::int64_t insertResult(sql::Connection& c, const NewResult& result);
    void serialiseOn(sql::Connection& c, const std::string& key);
    std::int64_t nowSeconds() const;

    const Clock& clock_;
    PasswordCost cost_;
    std::chrono::seconds sessionLifetime_;
    std::unique_ptr<sql::Engine> db_;
    std::string codeSalt_;   // of this database, for the student codes' digests
    std::string dummyHash_;  // verified for an unknown name, so that it takes as long as a known one
};

}  // namespace zenvor::server
