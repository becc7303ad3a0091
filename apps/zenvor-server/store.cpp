#include "store.h"

#include <ctime>
#include <stdexcept>

#include "text.h"

namespace zenvor::server {

namespace {

constexpr const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL,
  uid TEXT NOT NULL UNIQUE,
  student_code_digest TEXT UNIQUE,
  il TEXT NOT NULL,
  ilce TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tests(
  test_no INTEGER PRIMARY KEY,
  qr_code TEXT UNIQUE,
  sinif TEXT NOT NULL,
  test_adi TEXT NOT NULL,
  unite_adi TEXT NOT NULL,
  kitap_adi TEXT NOT NULL,
  brans TEXT NOT NULL,
  cevaplar TEXT NOT NULL,
  type INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS catalogue(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  revision INTEGER NOT NULL,
  changed_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS results(
  id INTEGER PRIMARY KEY,
  owner_uid TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  sid TEXT NOT NULL,
  code TEXT NOT NULL,
  student_no TEXT NOT NULL,
  dogru INTEGER NOT NULL,
  yanlis INTEGER NOT NULL,
  bos INTEGER NOT NULL,
  net REAL NOT NULL,
  puan REAL NOT NULL,
  oc TEXT NOT NULL,
  il TEXT NOT NULL,
  ilce TEXT NOT NULL,
  tarih TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS results_owner ON results(owner_uid);
CREATE TABLE IF NOT EXISTS upload_keys(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  upload_id TEXT NOT NULL,
  result_id INTEGER NOT NULL REFERENCES results(id) ON DELETE CASCADE,
  PRIMARY KEY(user_id, upload_id));
CREATE INDEX IF NOT EXISTS results_sid ON results(sid);
CREATE TABLE IF NOT EXISTS secrets(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS devices(
  device_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  fcm TEXT NOT NULL,
  os TEXT NOT NULL,
  updated_at TEXT NOT NULL);
)sql";

constexpr const char* kUserColumns = "id, username, display_name, uid, il, ilce";

User readUser(const sql::Statement& s) {
    return {s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5)};
}

constexpr const char* kTestColumns =
    "test_no, COALESCE(qr_code, ''), sinif, test_adi, unite_adi, kitap_adi, brans, cevaplar, type";

Test readTest(const sql::Statement& s) {
    return {s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4),
            s.text(5),    s.text(6), s.text(7), static_cast<int>(s.integer(8))};
}

bool hasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

void checkTest(const Test& t) {
    for (const std::string* field : {&t.qrCode, &t.sinif, &t.testAdi, &t.uniteAdi, &t.kitapAdi, &t.brans}) {
        if (field->find('|') != std::string::npos)
            throw std::invalid_argument("test field holds the catalogue separator: " + *field);
        // The catalogue is XML: no control character, only UTF-8.
        if (hasControl(*field) || !isValidUtf8(*field))
            throw std::invalid_argument("test field is not plain UTF-8 text");
    }
    if (t.cevaplar.empty() || t.cevaplar.find_first_not_of("ABCDE") != std::string::npos)
        throw std::invalid_argument("answer key must be letters A to E: " + t.cevaplar);
}

bool isHexToken(const std::string& token) {
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

Store::Store(const StoreOptions& options, const Clock& clock)
    : clock_(clock), cost_(options.passwordCost), sessionLifetime_(options.sessionLifetime),
      db_(options.path) {
    initCrypto();
    db_.exec(kSchema);
    db_.prepare("INSERT OR IGNORE INTO secrets(name, value) VALUES('code_salt', ?1)").bind(1, newSalt()).run();
    auto salt = db_.prepare("SELECT value FROM secrets WHERE name = 'code_salt'");
    salt.step();
    codeSalt_ = salt.text(0);
    dummyHash_ = hashPassword(newToken(), cost_);
}

std::string Store::codeDigest(const std::string& code) const { return slowDigest(code, codeSalt_, cost_); }

std::string Store::nowText(const char* format) const { return timeText(clock_.now(), format); }

std::string Store::timeText(std::chrono::system_clock::time_point when, const char* format) const {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

bool Store::isEmpty() {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(
        "SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM tests) +"
        " (SELECT COUNT(*) FROM results)");
    s.step();
    return s.integer(0) == 0;
}

User Store::addUser(const NewUser& newUser) {
    NewUser user = newUser;
    if (user.uid.empty()) user.uid = newUserId();
    std::string hash = hashPassword(user.password, cost_);
    std::lock_guard lock(mutex_);
    {
        auto taken = db_.prepare("SELECT 1 FROM users WHERE username = ?1 OR uid = ?2");
        taken.bind(1, user.username).bind(2, user.uid);
        if (taken.step()) throw std::invalid_argument("user name or uid already taken: " + user.username);
    }
    auto s = db_.prepare(
        "INSERT INTO users(username, password_hash, display_name, uid, student_code_digest, il, ilce)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.bind(1, user.username).bind(2, hash).bind(3, user.displayName).bind(4, user.uid);
    if (user.studentCode.empty())
        s.bind(5, std::optional<std::int64_t>{});
    else
        s.bind(5, codeDigest(user.studentCode));
    s.bind(6, user.il).bind(7, user.ilce).run();
    return {db_.lastInsertId(), user.username, user.displayName, user.uid, user.il, user.ilce};
}

std::optional<User> Store::signIn(const std::string& username, const std::string& password) {
    std::optional<User> user;
    std::string hash;
    {
        std::lock_guard lock(mutex_);
        auto s = db_.prepare(std::string("SELECT ") + kUserColumns +
                             ", password_hash FROM users WHERE username = ?1");
        s.bind(1, username);
        if (s.step()) {
            user = readUser(s);
            hash = s.text(6);
        }
    }
    // Verified outside the lock: it is slow on purpose. An unknown name is
    // verified against a hash of nothing, so that it takes as long as a known one.
    const bool right = verifyPassword(password, user ? hash : dummyHash_);
    if (!user || !right) return std::nullopt;
    return user;
}

std::optional<User> Store::userForStudentCode(const std::string& code) {
    if (code.empty()) return std::nullopt;
    const std::string codeHash = codeDigest(code);  // slow on purpose, outside the lock
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(std::string("SELECT ") + kUserColumns +
                         " FROM users WHERE student_code_digest = ?1");
    s.bind(1, codeHash);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

std::string Store::openSession(std::int64_t userId) {
    std::string token = newToken();
    std::lock_guard lock(mutex_);
    auto expired = db_.prepare("DELETE FROM sessions WHERE created_at < ?1");
    expired.bind(1, timeText(clock_.now() - sessionLifetime_, "%Y-%m-%d %H:%M:%S")).run();
    auto s = db_.prepare("INSERT INTO sessions(token_digest, user_id, created_at) VALUES(?1, ?2, ?3)");
    s.bind(1, digest(token)).bind(2, userId).bind(3, nowText("%Y-%m-%d %H:%M:%S")).run();
    return token;
}

std::optional<User> Store::userForToken(const std::string& token) {
    if (!isHexToken(token)) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(
        "SELECT u.id, u.username, u.display_name, u.uid, u.il, u.ilce FROM sessions s"
        " JOIN users u ON u.id = s.user_id WHERE s.token_digest = ?1 AND s.created_at >= ?2");
    s.bind(1, digest(token)).bind(2, timeText(clock_.now() - sessionLifetime_, "%Y-%m-%d %H:%M:%S"));
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

void Store::addTests(const std::vector<Test>& tests) {
    for (const Test& t : tests) checkTest(t);
    std::lock_guard lock(mutex_);
    sql::Transaction tx(db_);
    for (const Test& t : tests) {
        auto s = db_.prepare(
            "INSERT INTO tests(test_no, qr_code, sinif, test_adi, unite_adi, kitap_adi, brans,"
            " cevaplar, type) VALUES(?1, NULLIF(?2, ''), ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        s.bind(1, t.testNo).bind(2, t.qrCode).bind(3, t.sinif).bind(4, t.testAdi);
        s.bind(5, t.uniteAdi).bind(6, t.kitapAdi).bind(7, t.brans).bind(8, t.cevaplar);
        s.bind(9, t.type).run();
    }
    auto c = db_.prepare(
        "INSERT INTO catalogue(id, revision, changed_at) VALUES(1, 1, ?1)"
        " ON CONFLICT(id) DO UPDATE SET revision = revision + 1, changed_at = ?1");
    c.bind(1, nowText("%Y-%m-%d %H:%M:%S")).run();
    tx.commit();
}

std::vector<Test> Store::tests() {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(std::string("SELECT ") + kTestColumns + " FROM tests ORDER BY test_no");
    std::vector<Test> out;
    while (s.step()) out.push_back(readTest(s));
    return out;
}

std::optional<Test> Store::testByCode(const std::string& code) {
    if (code.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(std::string("SELECT ") + kTestColumns + " FROM tests WHERE qr_code = ?1");
    s.bind(1, code);
    if (!s.step()) return std::nullopt;
    return readTest(s);
}

std::optional<Test> Store::testByNumber(const std::string& testNo) {
    std::lock_guard lock(mutex_);
    // Compared as text so that "12abc" never matches test 12.
    auto s = db_.prepare(std::string("SELECT ") + kTestColumns +
                         " FROM tests WHERE CAST(test_no AS TEXT) = ?1");
    s.bind(1, testNo);
    if (!s.step()) return std::nullopt;
    return readTest(s);
}

std::string Store::catalogueDate() {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare("SELECT changed_at, revision FROM catalogue WHERE id = 1");
    if (!s.step()) return {};
    // The revision keeps two changes within one second apart.
    return s.text(0) + " r" + std::to_string(s.integer(1));
}

std::int64_t Store::insertResult(const NewResult& r) {
    auto s = db_.prepare(
        "INSERT INTO results(owner_uid, user_id, sid, code, student_no, dogru, yanlis, bos, net,"
        " puan, oc, il, ilce, tarih) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    s.bind(1, r.ownerUid).bind(2, r.userId).bind(3, r.sid).bind(4, r.code).bind(5, r.studentNo);
    s.bind(6, r.dogru).bind(7, r.yanlis).bind(8, r.bos).bind(9, r.net).bind(10, r.puan);
    s.bind(11, r.oc).bind(12, r.il).bind(13, r.ilce).bind(14, nowText("%d.%m.%Y %H:%M")).run();
    return db_.lastInsertId();
}

std::int64_t Store::addResult(const NewResult& result) {
    std::lock_guard lock(mutex_);
    return insertResult(result);
}

std::int64_t Store::addResultKeyed(const NewResult& r, const std::string& uploadId) {
    if (!r.userId) throw std::invalid_argument("a keyed result needs its user");
    std::lock_guard lock(mutex_);
    auto seen = db_.prepare("SELECT result_id FROM upload_keys WHERE user_id = ?1 AND upload_id = ?2");
    seen.bind(1, r.userId).bind(2, uploadId);
    if (seen.step()) return seen.integer(0);
    // The result and its key land together or not at all, even if the server dies.
    db_.exec("BEGIN IMMEDIATE");
    try {
        const std::int64_t id = insertResult(r);
        db_.prepare("INSERT INTO upload_keys(user_id, upload_id, result_id) VALUES(?1, ?2, ?3)")
            .bind(1, r.userId).bind(2, uploadId).bind(3, id).run();
        db_.exec("COMMIT");
        return id;
    } catch (...) {
        db_.exec("ROLLBACK");
        throw;
    }
}

std::int64_t Store::addResultOnce(const NewResult& r) {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(
        "SELECT id FROM results WHERE owner_uid = ?1 AND sid = ?2 AND oc = ?3 AND dogru = ?4"
        " AND yanlis = ?5 AND bos = ?6 AND net = ?7 AND il = ?8 AND ilce = ?9");
    s.bind(1, r.ownerUid).bind(2, r.sid).bind(3, r.oc).bind(4, r.dogru).bind(5, r.yanlis);
    s.bind(6, r.bos).bind(7, r.net).bind(8, r.il).bind(9, r.ilce);
    if (s.step()) return s.integer(0);
    return insertResult(r);
}

std::vector<Result> Store::resultsFor(const std::string& uid) {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(
        "SELECT id, owner_uid, user_id, sid, code, student_no, dogru, yanlis, bos, net, puan, oc,"
        " il, ilce, tarih FROM results WHERE owner_uid = ?1"
        " OR user_id IN (SELECT user_id FROM devices WHERE device_id = ?1) ORDER BY id DESC");
    s.bind(1, uid);
    std::vector<Result> out;
    while (s.step()) {
        Result r;
        r.id = s.integer(0);
        r.ownerUid = s.text(1);
        if (!s.isNull(2)) r.userId = s.integer(2);
        r.sid = s.text(3);
        r.code = s.text(4);
        r.studentNo = s.text(5);
        r.dogru = static_cast<int>(s.integer(6));
        r.yanlis = static_cast<int>(s.integer(7));
        r.bos = static_cast<int>(s.integer(8));
        r.net = s.real(9);
        r.puan = s.real(10);
        r.oc = s.text(11);
        r.il = s.text(12);
        r.ilce = s.text(13);
        r.tarih = s.text(14);
        out.push_back(std::move(r));
    }
    return out;
}

bool Store::deleteResult(const std::string& uid, std::int64_t resultId) {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare(
        "DELETE FROM results WHERE id = ?2 AND (owner_uid = ?1"
        " OR user_id IN (SELECT user_id FROM devices WHERE device_id = ?1))");
    s.bind(1, uid).bind(2, resultId).run();
    return db_.changes() > 0;
}

Ranking Store::ranking(const std::string& sid, const std::string& il, const std::string& ilce) {
    std::lock_guard lock(mutex_);
    constexpr const char* kFigures =
        "SELECT COALESCE(AVG(net), 0), COUNT(DISTINCT owner_uid) FROM results WHERE sid = ?1";
    Ranking r;
    auto overall = db_.prepare(kFigures);
    overall.bind(1, sid).step();
    r.genelOrtalama = overall.real(0);
    r.genelKatilim = overall.integer(1);
    auto province = db_.prepare(std::string(kFigures) + " AND il = ?2");
    province.bind(1, sid).bind(2, il).step();
    r.ilOrtalama = province.real(0);
    r.ilKatilim = province.integer(1);
    auto district = db_.prepare(std::string(kFigures) + " AND il = ?2 AND ilce = ?3");
    district.bind(1, sid).bind(2, il).bind(3, ilce).step();
    r.ilceOrtalama = district.real(0);
    r.ilceKatilim = district.integer(1);
    return r;
}

Standing Store::standing(const std::string& sid, double net) {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare("SELECT COUNT(*), COALESCE(SUM(net > ?2), 0) FROM results WHERE sid = ?1");
    s.bind(1, sid).bind(2, net);
    s.step();
    return {1 + s.integer(1), 1 + s.integer(0)};
}

DeviceLink Store::registerDevice(const Registration& r) {
    std::lock_guard lock(mutex_);
    sql::Transaction tx(db_);
    DeviceLink link = DeviceLink::linked;
    {
        auto current = db_.prepare("SELECT user_id, fcm FROM devices WHERE device_id = ?1");
        current.bind(1, r.deviceId);
        if (current.step()) {
            if (current.integer(0) == r.userId)
                link = DeviceLink::renewed;
            else if (sameSecret(current.text(1), r.fcm))
                link = DeviceLink::moved;
            else
                return DeviceLink::refused;
        }
    }
    auto s = db_.prepare(
        "INSERT INTO devices(device_id, user_id, fcm, os, updated_at) VALUES(?1, ?2, ?3, ?4, ?5)"
        " ON CONFLICT(device_id) DO UPDATE SET user_id = ?2, fcm = ?3, os = ?4, updated_at = ?5");
    s.bind(1, r.deviceId).bind(2, r.userId).bind(3, r.fcm).bind(4, r.os);
    s.bind(5, nowText("%Y-%m-%d %H:%M:%S")).run();
    tx.commit();
    return link;
}

std::optional<Registration> Store::registration(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    auto s = db_.prepare("SELECT device_id, user_id, fcm, os FROM devices WHERE device_id = ?1");
    s.bind(1, deviceId);
    if (!s.step()) return std::nullopt;
    return Registration{s.text(0), s.integer(1), s.text(2), s.text(3)};
}

}  // namespace zenvor::server
