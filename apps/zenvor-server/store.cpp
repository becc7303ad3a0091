/*
 * Runs the SQL for accounts, sessions, the test catalogue, results, device links and attempt
 * limits, and turns rows back into structs by column position. The constructor migrates the schema
 * first, because the salt it then loads and the later statements need the tables. Passwords,
 * student codes and session tokens are hashed or digested before they are stored or looked up.
 * Storing or deleting a result calls countResult in the same transaction, so that rows and figures
 * change together. Times come from the clock passed in, as UTC.
 */
#include "store.h"

#include <charconv>
#include <ctime>
#include <stdexcept>

#include "migrations.h"
#include "result_figures.h"
#include "text.h"

namespace zenvor::server {

namespace {

// The order is a contract with readUser, which reads by position. signIn appends a seventh column,
// and userForToken spells out the same six with a table prefix, so a change here must be made
// there too.
constexpr const char* kUserColumns = "id, username, display_name, uid, il, ilce";

User readUser(const sql::Rows& s, std::size_t r = 0) {
    return {s.integer(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4), s.text(r, 5)};
}

// Matched by position in readTest. A test without a QR code is stored as NULL by addTests, and
// COALESCE turns it back into the empty string.
constexpr const char* kTestColumns =
    "test_no, COALESCE(qr_code, ''), sinif, test_adi, unite_adi, kitap_adi, brans, cevaplar, type";

Test readTest(const sql::Rows& s, std::size_t r = 0) {
    return {s.integer(r, 0), s.text(r, 1), s.text(r, 2), s.text(r, 3),
            s.text(r, 4),    s.text(r, 5), s.text(r, 6), s.text(r, 7),
            static_cast<int>(s.integer(r, 8))};
}

constexpr const char* kResultColumns =
    "id, owner_uid, user_id, sid, code, student_no, dogru, yanlis, bos, net, puan, oc, il, ilce, tarih";

// Reads the columns in the order of kResultColumns; a column added in the middle of that list
// shifts the indexes below.
Result readResult(const sql::Rows& s, std::size_t row) {
    Result r;
    r.id = s.integer(row, 0);
    r.ownerUid = s.text(row, 1);
    // A NULL user stays an empty optional, which keeps "sent by nobody signed in" apart from a
    // user numbered 0.
    if (!s.isNull(row, 2)) r.userId = s.integer(row, 2);
    r.sid = s.text(row, 3);
    r.code = s.text(row, 4);
    r.studentNo = s.text(row, 5);
    r.dogru = static_cast<int>(s.integer(row, 6));
    r.yanlis = static_cast<int>(s.integer(row, 7));
    r.bos = static_cast<int>(s.integer(row, 8));
    r.net = s.real(row, 9);
    r.puan = s.real(row, 10);
    r.oc = s.text(row, 11);
    r.il = s.text(row, 12);
    r.ilce = s.text(row, 13);
    r.tarih = s.text(row, 14);
    return r;
}

// The bytes are read as unsigned: where char is signed, a UTF-8 byte such as 0xC4 would be
// negative, pass as less than 0x20 and get every accented letter refused.
bool hasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Throws at the first bad field. Empty text fields pass, an empty answer key does not.
void checkTest(const Test& t) {
    for (const std::string* field : {&t.qrCode, &t.sinif, &t.testAdi, &t.uniteAdi, &t.kitapAdi, &t.brans}) {
        if (field->find('|') != std::string::npos)
            throw std::invalid_argument("test field holds the catalogue separator: " + *field);
        // The catalogue is XML: no control character, only UTF-8.
        if (hasControl(*field) || !isValidUtf8(*field))
            throw std::invalid_argument("test field is not plain UTF-8 text");
    }
    // The test for empty is needed by itself, since find_first_not_of also returns npos when there
    // is nothing to search.
    if (t.cevaplar.empty() || t.cevaplar.find_first_not_of("ABCDE") != std::string::npos)
        throw std::invalid_argument("answer key must be letters A to E: " + t.cevaplar);
}

// Exactly 64 lower-case hex digits. It lets userForToken turn away malformed input without a
// digest or a query; upper case is refused too.
bool isHexToken(const std::string& token) {
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A test number as the catalogue writes it: "12", never "012", "12abc" or "+12".
std::optional<std::int64_t> canonicalNumber(const std::string& text) {
    std::int64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Three ways to fail: no number or one too large for 64 bits sets error, "12abc" stops before
    // the end, and "012" parses as 12 but prints back as "12", which differs from the input.
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(n) != text) return std::nullopt;
    return n;
}

}  // namespace

// The clock is kept by reference, so it must outlive the store.
Store::Store(const StoreOptions& options, const Clock& clock)
    : clock_(clock), cost_(options.passwordCost), sessionLifetime_(options.sessionLifetime),
      db_(sql::openEngine(options.path, {options.maxConnections})) {
    initCrypto();
    migrate(*db_);
    // An existing salt wins and is read back below, so servers starting together on one database
    // end up with the same one. A replaced salt would leave the stored student code digests
    // impossible to match.
    db_->run("INSERT INTO secrets(name, value) VALUES('code_salt', ?1) ON CONFLICT(name) DO NOTHING", {newSalt()});
    codeSalt_ = db_->run("SELECT value FROM secrets WHERE name = 'code_salt'").text(0, 0);
    // Hashed at the same cost as real passwords, because signIn relies on both verifications
    // taking equally long. The random token is thrown away.
    dummyHash_ = hashPassword(newToken(), cost_);
}

// One salt serves all codes, unlike a salt per row, so the same code gives the same digest and can
// be found by equality in a query.
std::string Store::codeDigest(const std::string& code) const { return slowDigest(code, codeSalt_, cost_); }

std::string Store::nowText(const char* format) const { return timeText(clock_.now(), format); }

std::string Store::timeText(std::chrono::system_clock::time_point when, const char* format) const {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    // gmtime_r fills the caller's own struct; gmtime would share one buffer between worker
    // threads.
    gmtime_r(&t, &tm);
    // The formats passed in this class give at most 19 characters. A much longer one would not
    // fit, and strftime then leaves the buffer's contents unspecified.
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

bool Store::isEmpty() {
    // EXISTS stops at the first row, so full tables cost no more than small ones. CASE makes the
    // answer an integer in both dialects, as PostgreSQL would otherwise return a boolean.
    return db_->run("SELECT CASE WHEN EXISTS(SELECT 1 FROM users) OR EXISTS(SELECT 1 FROM tests) OR"
                    " EXISTS(SELECT 1 FROM results) THEN 0 ELSE 1 END")
               .integer(0, 0) == 1;
}

User Store::addUser(const NewUser& newUser) {
    NewUser user = newUser;
    if (user.uid.empty()) user.uid = newUserId();
    // Hashing is slow by design, so it and the code digest are done before the transaction opens
    // and do not hold it up.
    const std::string hash = hashPassword(user.password, cost_);
    // No code is stored as NULL, not as the digest of an empty string, so the row equals no digest
    // that is looked up.
    const sql::Param codeDigestOrNull =
        user.studentCode.empty() ? sql::Param(std::optional<std::int64_t>{}) : sql::Param(codeDigest(user.studentCode));
    const std::int64_t id = db_->transaction([&](sql::Connection& c) {
        // One query covers both values, so a clash on either throws before the insert; the message
        // names only the user name.
        if (!c.run("SELECT 1 FROM users WHERE username = ?1 OR uid = ?2", {user.username, user.uid}).empty())
            throw std::invalid_argument("user name or uid already taken: " + user.username);
        return c.run("INSERT INTO users(username, password_hash, display_name, uid, student_code_digest, il, ilce)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id",
                     {user.username, hash, user.displayName, user.uid, codeDigestOrNull, user.il, user.ilce})
            .integer(0, 0);
    });
    return {id, user.username, user.displayName, user.uid, user.il, user.ilce};
}

std::optional<User> Store::signIn(const std::string& username, const std::string& password) {
    // The hash follows the six user columns, at index 6, so that readUser can read the same row
    // unchanged.
    sql::Rows found = db_->run(std::string("SELECT ") + kUserColumns + ", password_hash FROM users WHERE username = ?1",
                               {username});
    // Slow on purpose. An unknown name is verified against a hash of nothing, so
    // that it takes as long as a known one.
    const bool right = verifyPassword(password, found.empty() ? dummyHash_ : found.text(0, 6));
    // An unknown name and a wrong password give the same empty answer, so the caller cannot tell
    // which it was.
    if (found.empty() || !right) return std::nullopt;
    return readUser(found);
}

std::optional<User> Store::userForStudentCode(const std::string& code) {
    // Returns before the digest, which is the slow part of this lookup.
    if (code.empty()) return std::nullopt;
    sql::Rows found = db_->run(std::string("SELECT ") + kUserColumns + " FROM users WHERE student_code_digest = ?1",
                               {codeDigest(code)});
    if (found.empty()) return std::nullopt;
    return readUser(found);
}

// The caller gets the only readable copy of the token; the row holds its digest, and userForToken
// digests what it is given to find it.
std::string Store::openSession(std::int64_t userId) {
    std::string token = newToken();
    // Each new session also sweeps out the expired ones. The format runs from year to second with
    // leading zeros, so text order is time order. With a lifetime of 30 days, a session opened
    // exactly 30 days ago stays and one a second older goes.
    db_->run("DELETE FROM sessions WHERE created_at < ?1",
             {timeText(clock_.now() - sessionLifetime_, "%Y-%m-%d %H:%M:%S")});
    db_->run("INSERT INTO sessions(token_digest, user_id, created_at) VALUES(?1, ?2, ?3)",
             {digest(token), userId, nowText("%Y-%m-%d %H:%M:%S")});
    return token;
}

std::optional<User> Store::userForToken(const std::string& token) {
    if (!isHexToken(token)) return std::nullopt;
    // The age is checked here as well, since expired rows stay until the next openSession. It
    // counts from the opening of the session; using the token does not extend it.
    sql::Rows found = db_->run(
        "SELECT u.id, u.username, u.display_name, u.uid, u.il, u.ilce FROM sessions s"
        " JOIN users u ON u.id = s.user_id WHERE s.token_digest = ?1 AND s.created_at >= ?2",
        {digest(token), timeText(clock_.now() - sessionLifetime_, "%Y-%m-%d %H:%M:%S")});
    if (found.empty()) return std::nullopt;
    return readUser(found);
}

void Store::addTests(const std::vector<Test>& tests) {
    // Every test is checked before the first insert, so one bad entry throws with the database
    // untouched.
    for (const Test& t : tests) checkTest(t);
    const std::string now = nowText("%Y-%m-%d %H:%M:%S");
    // The tests and the new revision are written in one transaction, so a reader does not see new
    // tests under the old catalogue date.
    db_->transaction([&](sql::Connection& c) {
        for (const Test& t : tests)
            c.run("INSERT INTO tests(test_no, qr_code, sinif, test_adi, unite_adi, kitap_adi, brans,"
                  " cevaplar, type) VALUES(?1, NULLIF(?2, ''), ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                  {t.testNo, t.qrCode, t.sinif, t.testAdi, t.uniteAdi, t.kitapAdi, t.brans, t.cevaplar, t.type});
        // The catalogue row has the fixed id 1: the first call creates it with revision 1, later
        // ones add 1. An empty list of tests moves the revision on too.
        c.run("INSERT INTO catalogue(id, revision, changed_at) VALUES(1, 1, ?1)"
              " ON CONFLICT(id) DO UPDATE SET revision = catalogue.revision + 1, changed_at = ?1",
              {now});
    });
}

std::vector<Test> Store::tests() {
    sql::Rows rows = db_->run(std::string("SELECT ") + kTestColumns + " FROM tests ORDER BY test_no");
    std::vector<Test> out;
    for (std::size_t r = 0; r < rows.size(); ++r) out.push_back(readTest(rows, r));
    return out;
}

std::optional<Test> Store::testByCode(const std::string& code) {
    // Tests without a QR code hold NULL, so an empty code could not mean one particular test.
    if (code.empty()) return std::nullopt;
    sql::Rows found = db_->run(std::string("SELECT ") + kTestColumns + " FROM tests WHERE qr_code = ?1", {code});
    if (found.empty()) return std::nullopt;
    return readTest(found);
}

std::optional<Test> Store::testByNumber(const std::string& testNo) {
    // The text must be the exact form of the number: "12" finds test 12, while "012" finds
    // nothing. The query then compares integers, not text.
    const auto number = canonicalNumber(testNo);
    if (!number) return std::nullopt;
    sql::Rows found = db_->run(std::string("SELECT ") + kTestColumns + " FROM tests WHERE test_no = ?1", {*number});
    if (found.empty()) return std::nullopt;
    return readTest(found);
}

std::string Store::catalogueDate() {
    sql::Rows found = db_->run("SELECT changed_at, revision FROM catalogue WHERE id = 1");
    if (found.empty()) return {};
    // The revision keeps two changes within one second apart.
    return found.text(0, 0) + " r" + std::to_string(found.integer(0, 1));
}

// Inside a read-committed transaction, makes a second one with the same `key`
// wait until this one ends, so that a check and the write it decides see every
// write before them. SQLite's transactions run one at a time already.
void Store::serialiseOn(sql::Connection& c, const std::string& key) {
    // The key is hashed to the 64-bit number the lock takes; two keys that hash alike merely wait
    // for each other without need. The lock ends with the transaction, so there is no unlock.
    if (db_->dialect() == sql::Dialect::postgresql) c.run("SELECT pg_advisory_xact_lock(hashtextextended(?1, 0))", {key});
}

// Must run inside the caller's transaction, on its connection. Otherwise a failure between the two
// statements would leave a counted result that is not stored. The stored tarih starts with the day
// and does not sort by time, which is why lists order by id.
std::int64_t Store::insertResult(sql::Connection& c, const NewResult& r) {
    countResult(c, {r.sid, r.il, r.ilce, r.ownerUid, r.net}, 1);
    return c.run("INSERT INTO results(owner_uid, user_id, sid, code, student_no, dogru, yanlis, bos, net,"
                 " puan, oc, il, ilce, tarih) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"
                 " RETURNING id",
                 {r.ownerUid, r.userId, r.sid, r.code, r.studentNo, r.dogru, r.yanlis, r.bos, r.net, r.puan, r.oc,
                  r.il, r.ilce, nowText("%d.%m.%Y %H:%M")})
        .integer(0, 0);
}

// The figures are counting upserts on rows every result of a test shares: read
// committed, so that concurrent results wait for each other instead of failing.
std::int64_t Store::addResult(const NewResult& result) {
    return db_->transaction([&](sql::Connection& c) { return insertResult(c, result); },
                            sql::Isolation::readCommitted);
}

std::int64_t Store::addResultKeyed(const NewResult& r, const std::string& uploadId) {
    // Without a user there would be no value to build the lock key from, and a NULL user_id would
    // never equal an earlier row, so resends would not be recognised.
    if (!r.userId) throw std::invalid_argument("a keyed result needs its user");
    // The result and its key land together or not at all, even if the server dies.
    return db_->transaction(
        [&](sql::Connection& c) {
            // Taken before the lookup: otherwise two copies of one upload could both find no key
            // and both be stored. The prefix keeps these locks apart from those of addResultOnce.
            serialiseOn(c, "upload:" + std::to_string(*r.userId) + ":" + uploadId);
            sql::Rows seen = c.run("SELECT result_id FROM upload_keys WHERE user_id = ?1 AND upload_id = ?2",
                                   {r.userId, uploadId});
            // The upload id alone decides; a resend with other contents still gets the first
            // result's id.
            if (!seen.empty()) return seen.integer(0, 0);
            const std::int64_t id = insertResult(c, r);
            c.run("INSERT INTO upload_keys(user_id, upload_id, result_id) VALUES(?1, ?2, ?3)",
                  {r.userId, uploadId, id});
            return id;
        },
        sql::Isolation::readCommitted);
}

std::int64_t Store::addResultOnce(const NewResult& r) {
    return db_->transaction(
        [&](sql::Connection& c) {
            // Coarser than the comparison below, but identical results share owner and sid, so
            // they wait for each other here.
            serialiseOn(c, "once:" + r.ownerUid + ":" + r.sid);
            // code, student_no, puan and user_id are left out of the comparison, so a result that
            // differs only in these counts as the same one.
            sql::Rows same = c.run(
                "SELECT id FROM results WHERE owner_uid = ?1 AND sid = ?2 AND oc = ?3 AND dogru = ?4"
                " AND yanlis = ?5 AND bos = ?6 AND net = ?7 AND il = ?8 AND ilce = ?9",
                {r.ownerUid, r.sid, r.oc, r.dogru, r.yanlis, r.bos, r.net, r.il, r.ilce});
            if (!same.empty()) return same.integer(0, 0);
            return insertResult(c, r);
        },
        sql::Isolation::readCommitted);
}

std::vector<Result> Store::resultsFor(const std::string& uid) {
    // Two lookups joined rather than one OR, so that each finds its rows by an
    // index; each bounded, so that the reply and its cost are too.
    const std::string bound = " ORDER BY id DESC LIMIT " + std::to_string(kMaxListedResults);
    // UNION, not UNION ALL, drops a result that both halves find. Each half keeps its newest 1000
    // and the outer bound cuts up to 2000 rows back to 1000; none is missed, as the newest 1000
    // overall are among the newest 1000 of their half. The inner SELECTs are wrapped because
    // SQLite takes no ORDER BY or LIMIT directly on a part of a UNION. A uid that is no registered
    // device makes the second half empty.
    sql::Rows rows = db_->run(std::string("SELECT * FROM (SELECT ") + kResultColumns +
                                  " FROM results WHERE owner_uid = ?1" + bound + ") own UNION SELECT * FROM (SELECT " +
                                  kResultColumns + " FROM results WHERE user_id =" +
                                  " (SELECT user_id FROM devices WHERE device_id = ?1)" + bound + ") theirs" + bound,
                              {uid});
    std::vector<Result> out;
    out.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) out.push_back(readResult(rows, r));
    return out;
}

bool Store::deleteResult(const std::string& uid, std::int64_t resultId) {
    return db_->transaction(
        [&](sql::Connection& c) {
            // Ownership is tested in the DELETE itself, by the same two conditions as in
            // resultsFor. RETURNING hands back the stored values, so that exactly what
            // insertResult counted is taken off again.
            sql::Rows gone = c.run("DELETE FROM results WHERE id = ?2 AND (owner_uid = ?1"
                                   " OR user_id = (SELECT user_id FROM devices WHERE device_id = ?1))"
                                   " RETURNING sid, il, ilce, owner_uid, net",
                                   {uid, resultId});
            // A result that is gone already returns no row, so a repeated delete does not lower
            // the figures twice.
            if (gone.empty()) return false;
            countResult(c, {gone.text(0, 0), gone.text(0, 1), gone.text(0, 2), gone.text(0, 3), gone.real(0, 4)}, -1);
            return true;
        },
        sql::Isolation::readCommitted);
}

namespace {

// No results give 0 instead of a division by zero.
double average(const PlaceFigures& f) { return f.results > 0 ? f.netSum / static_cast<double>(f.results) : 0.0; }

}  // namespace

// Averages go by results, the Katilim values by participants. Three results with nets adding up to
// 60 from two participants give an average of 20, not 30.
Ranking Store::ranking(const std::string& sid, const std::string& il, const std::string& ilce) {
    const TestFigures f = testFigures(*db_, sid, il, ilce);
    Ranking r;
    r.genelOrtalama = average(f.all);
    r.genelKatilim = f.all.participants;
    r.ilOrtalama = average(f.province);
    r.ilKatilim = f.province.participants;
    r.ilceOrtalama = average(f.district);
    r.ilceKatilim = f.district.participants;
    return r;
}

Standing Store::standing(const std::string& sid, double net) {
    const TestFigures f = testFigures(*db_, sid, "", "");
    // The net asked about is added to both numbers: with 4 stored results, 2 of them higher, it
    // stands 3rd of 5. Equal nets share a rank.
    return {1 + resultsAbove(*db_, sid, net), 1 + f.all.results};
}

bool Store::isUserId(const std::string& uid) {
    return !db_->run("SELECT 1 FROM users WHERE uid = ?1", {uid}).empty();
}

DeviceLink Store::registerDevice(const Registration& r) {
    const std::string now = nowText("%Y-%m-%d %H:%M:%S");
    return db_->transaction([&](sql::Connection& c) {
        DeviceLink link = DeviceLink::linked;
        sql::Rows current = c.run("SELECT user_id, fcm FROM devices WHERE device_id = ?1", {r.deviceId});
        // resultsFor lists the linked user's results under the device, so a change of user needs
        // the stored push token. The same user may bring a new token and is renewed; a refusal
        // returns before the write and leaves the row as it was.
        if (!current.empty()) {
            if (current.integer(0, 0) == r.userId)
                link = DeviceLink::renewed;
            else if (sameSecret(current.text(0, 1), r.fcm))
                link = DeviceLink::moved;
            else
                return DeviceLink::refused;
        }
        c.run("INSERT INTO devices(device_id, user_id, fcm, os, updated_at) VALUES(?1, ?2, ?3, ?4, ?5)"
              " ON CONFLICT(device_id) DO UPDATE SET user_id = ?2, fcm = ?3, os = ?4, updated_at = ?5",
              {r.deviceId, r.userId, r.fcm, r.os, now});
        return link;
    });
}

std::optional<Registration> Store::registration(const std::string& deviceId) {
    sql::Rows found = db_->run("SELECT device_id, user_id, fcm, os FROM devices WHERE device_id = ?1", {deviceId});
    if (found.empty()) return std::nullopt;
    return Registration{found.text(0, 0), found.integer(0, 1), found.text(0, 2), found.text(0, 3)};
}

// Whole seconds since the epoch, so that attempt windows are plain integer arithmetic in SQL.
std::int64_t Store::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
}

// Keys are kept as digests: a name up to a field's length, in an index entry of fixed size.
// Check and count are one statement, so that attempts arriving together are
// counted one after another and no more than `maxAttempts` of them pass.
bool Store::takeAttempt(const std::string& key, int maxAttempts, std::chrono::seconds window) {
    // With a 60-second window begun at 1000, an attempt at 1059 gives ended = 999 and is added to
    // the count; at 1060 ended is 1000, the window is over and the count restarts at 1.
    const std::int64_t now = nowSeconds(), ended = now - window.count();
    // Both CASE expressions see first_at as it was before the update, so they agree on whether the
    // window has ended. Attempts over the limit are counted too, but do not move first_at, so they
    // do not prolong the wait.
    const std::int64_t taken =
        db_->run("INSERT INTO failed_attempts(attempt_key, first_at, failures) VALUES(?1, ?2, 1)"
                 " ON CONFLICT(attempt_key) DO UPDATE SET"
                 " failures = CASE WHEN failed_attempts.first_at <= ?3 THEN 1 ELSE failed_attempts.failures + 1 END,"
                 " first_at = CASE WHEN failed_attempts.first_at <= ?3 THEN ?2 ELSE failed_attempts.first_at END"
                 " RETURNING failures",
                 {digest(key), now, ended})
            .integer(0, 0);
    return taken <= maxAttempts;
}

void Store::returnAttempt(const std::string& key) {
    // The guard stops the count at 0. If the key was cleared or swept in the meantime, no row
    // matches and nothing happens.
    db_->run("UPDATE failed_attempts SET failures = failures - 1 WHERE attempt_key = ?1 AND failures > 0",
             {digest(key)});
}

void Store::sweepAttempts(std::chrono::seconds window) {
    // Uses the same boundary as takeAttempt, so it removes just the rows that would restart
    // anyway. That holds only if the window is no shorter than the one the keys were counted with.
    db_->run("DELETE FROM failed_attempts WHERE first_at <= ?1", {nowSeconds() - window.count()});
}

void Store::clearFailures(const std::string& key) {
    db_->run("DELETE FROM failed_attempts WHERE attempt_key = ?1", {digest(key)});
}

}  // namespace zenvor::server
