/*
 * Keeps unsent results as rows of one SQLite table and moves them between states as tries end.
 * add() writes a row as waiting, due() hands out the waiting ones, and record() takes a try's
 * outcome from OutcomeOf() and deletes the row, marks it as unanswered, parks it until signedIn(),
 * or counts a refusal until it is given up. sendAgain() puts a row back to waiting. No rows are
 * cached in memory, so each call reads or changes the file's current contents.
 */
#include "outbox/outbox.h"

#include <charconv>
#include <utility>
#include <cstdint>
#include <cstdio>

#include "sqlite/connection.h"

namespace zenvor::outbox {
namespace {

// CREATE ... IF NOT EXISTS leaves an existing table as it is, so a column added only here would be
// lacking in older files; new ones belong in kLaterColumns. AUTOINCREMENT never reuses an id, so
// an id still held after its row was deleted cannot come to mean another result.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS pending_uploads(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  upload_id TEXT NOT NULL UNIQUE,
  queued_at TEXT NOT NULL,
  code TEXT NOT NULL,
  dogru TEXT NOT NULL,
  yanlis TEXT NOT NULL,
  bos TEXT NOT NULL,
  net TEXT NOT NULL,
  puan TEXT NOT NULL,
  user_answer TEXT NOT NULL,
  student_no TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT NOT NULL DEFAULT '')
)sql";

// Columns added since the first files: an older file gets them on opening.
constexpr std::pair<const char*, const char*> kLaterColumns[] = {
    {"test_no", "TEXT NOT NULL DEFAULT ''"},
    {"state", "TEXT NOT NULL DEFAULT 'waiting'"},
    {"refusals", "INTEGER NOT NULL DEFAULT 0"},
    {"unanswered", "INTEGER NOT NULL DEFAULT 0"},
};

// Every SELECT that feeds Rows() uses this list, and Rows() looks the columns up by name. A new
// field needs an entry here, in Rows() and in kLaterColumns.
constexpr const char* kColumns =
    "id, upload_id, queued_at, code, dogru, yanlis, bos, net, puan, user_answer, student_no,"
    " attempts, last_error, test_no, state, refusals, unanswered";

// These texts are stored in users' files and repeated as literals in the queries below and in the
// column default, so changing one here alone would strand existing rows. StateOf() must stay the
// inverse.
const char* StateText(UploadState state) {
    switch (state) {
        case UploadState::Waiting: return "waiting";
        case UploadState::AwaitingSignIn: return "sign_in";
        case UploadState::GivenUp: return "given_up";
    }
    return "waiting";
}

UploadState StateOf(const std::string& text) {
    if (text == "sign_in") return UploadState::AwaitingSignIn;
    if (text == "given_up") return UploadState::GivenUp;
    return UploadState::Waiting;
}


// Numbers go in as text: the shortest form that reads back to the same value.
std::string Exact(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 suffice; to_chars adds no
    // terminating zero, hence the string is built from both ends.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

template <class T>
T Parse(const std::string& text) {
    T value{};
    // from_chars leaves value untouched when it finds no number or one out of range, so empty or
    // broken text gives 0. It ignores the locale: the decimal sign is a point, as Exact() writes
    // it.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<PendingUpload> Rows(const sqlite::Table& t) {
    std::vector<PendingUpload> out;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        auto text = [&](std::string_view column) { return sqlite::textOf(t.at(r, column)); };
        PendingUpload p;
        p.id = Parse<std::int64_t>(text("id"));
        p.uploadId = text("upload_id");
        p.queuedAt = Parse<std::int64_t>(text("queued_at"));
        p.code = text("code");
        // Filled by position: the order here must follow the order of ResultUpload's fields.
        p.result = {Parse<int>(text("dogru")),     Parse<int>(text("yanlis")),
                    Parse<int>(text("bos")),       Parse<double>(text("net")),
                    Parse<double>(text("puan")),   text("user_answer"),
                    text("student_no")};
        p.attempts = Parse<int>(text("attempts"));
        p.lastError = text("last_error");
        p.testNo = text("test_no");
        p.state = StateOf(text("state"));
        p.refusals = Parse<int>(text("refusals"));
        p.unanswered = Parse<int>(text("unanswered")) != 0;
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

namespace {

// Runs inside the constructor's initializer list, because SQLite creates a missing file but not a
// missing folder. The result refers to the argument, so it is only valid as long as that is.
const std::filesystem::path& WithFolder(const std::filesystem::path& file) {
    if (file != ":memory:" && file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    return file;
}

}  // namespace

Outbox::Outbox(const std::filesystem::path& file)
    : db_(std::make_unique<sqlite::Connection>(WithFolder(file), sqlite::Connection::Mode::Create)) {
    // Every change reaches the disk before the call returns: a kill loses nothing. The
    // application and the command-line scanner may share the file: wait for each other.
    db_->execute("PRAGMA synchronous = FULL");
    // In milliseconds: a statement that meets another process's lock keeps trying for up to 5 s
    // before it fails. Set before the schema is touched, since that may already need the lock.
    db_->execute("PRAGMA busy_timeout = 5000");
    db_->execute(kSchema);
    const sqlite::Table columns = sqlite::query(*db_, "PRAGMA table_info(pending_uploads)");
    for (const auto& [name, type] : kLaterColumns) {
        bool present = false;
        for (std::size_t r = 0; r < columns.rows.size(); ++r)
            present = present || sqlite::textOf(columns.at(r, "name")) == name;
        // SQLite adds a NOT NULL column to an existing table only with a default that is not null,
        // so each entry of kLaterColumns carries one; old rows then read as waiting, with no
        // refusals.
        if (!present) db_->execute(std::string("ALTER TABLE pending_uploads ADD COLUMN ") + name + " " + type);
    }
}

Outbox::~Outbox() = default;

PendingUpload Outbox::add(const std::string& code, const ResultUpload& r,
                          const std::string& uploadId, std::chrono::system_clock::time_point now,
                          const std::string& testNo) {
    const std::string queuedAt = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    const std::string dogru = std::to_string(r.dogru), yanlis = std::to_string(r.yanlis),
                      bos = std::to_string(r.bos), net = Exact(r.net), puan = Exact(r.puan);
    // The columns not named here take their defaults: waiting, no attempts, no refusals, not
    // unanswered. upload_id is UNIQUE, so adding the same id twice fails instead of making a
    // second row, and the SELECT below finds exactly this row, now with its id.
    sqlite::query(*db_,
                  "INSERT INTO pending_uploads(upload_id, queued_at, code, dogru, yanlis, bos, net,"
                  " puan, user_answer, student_no, test_no)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                  {uploadId, queuedAt, code, dogru, yanlis, bos, net, puan, r.ogrenci_cevaplari,
                   r.ogrenci_no, testNo});
    const auto rows = Rows(sqlite::query(
        *db_, std::string("SELECT ") + kColumns + " FROM pending_uploads WHERE upload_id = ?1",
        {uploadId}));
    return rows.at(0);
}

std::vector<PendingUpload> Outbox::pending() {
    return Rows(sqlite::query(*db_, std::string("SELECT ") + kColumns +
                                        " FROM pending_uploads WHERE state != 'given_up' ORDER BY id"));
}

// Narrower than pending(): rows awaiting a sign-in are left out, so count() can be above zero
// while this is empty.
std::vector<PendingUpload> Outbox::due() {
    return Rows(sqlite::query(*db_, std::string("SELECT ") + kColumns +
                                        " FROM pending_uploads WHERE state = 'waiting' ORDER BY id"));
}

std::vector<PendingUpload> Outbox::notSent() {
    return Rows(sqlite::query(*db_, std::string("SELECT ") + kColumns +
                                        " FROM pending_uploads WHERE state = 'given_up' ORDER BY id"));
}

std::optional<PendingUpload> Outbox::find(std::int64_t id) {
    const auto rows = Rows(sqlite::query(
        *db_, std::string("SELECT ") + kColumns + " FROM pending_uploads WHERE id = ?1",
        {std::to_string(id)}));
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

int Outbox::count() {
    const auto t = sqlite::query(*db_, "SELECT COUNT(*) AS n FROM pending_uploads WHERE state != 'given_up'");
    return Parse<int>(sqlite::textOf(t.at(0, "n")));
}

void Outbox::remove(std::int64_t id) {
    sqlite::query(*db_, "DELETE FROM pending_uploads WHERE id = ?1", {std::to_string(id)});
}

// Leaves state, refusals and unanswered alone, so unlike record() it neither leads to an arrival
// check nor brings the result closer to being given up.
void Outbox::noteFailure(std::int64_t id, const std::string& error) {
    sqlite::query(*db_,
                  "UPDATE pending_uploads SET attempts = attempts + 1, last_error = ?2 WHERE id = ?1",
                  {std::to_string(id), error});
}

void Outbox::record(std::int64_t id, TryOutcome outcome, const std::string& text,
                    std::chrono::system_clock::time_point /*now*/) {
    const std::string row = std::to_string(id);
    switch (outcome) {
        case TryOutcome::Stored:
            remove(id);
            return;
        // The state stays as it was, so the row remains due; unanswered = 1 is what makes
        // WantsArrivalCheck() ask the list before the next send.
        case TryOutcome::NoAnswer:
            sqlite::query(*db_,
                          "UPDATE pending_uploads SET attempts = attempts + 1, last_error = ?2, unanswered = 1"
                          " WHERE id = ?1",
                          {row, text});
            return;
        case TryOutcome::SessionRefused:
            sqlite::query(*db_,
                          "UPDATE pending_uploads SET attempts = attempts + 1, last_error = ?2, state = ?3"
                          " WHERE id = ?1",
                          {row, text, StateText(UploadState::AwaitingSignIn)});
            return;
        case TryOutcome::Refused:
            // Right-hand sides in an UPDATE see the row's old values, hence refusals + 1 in the
            // CASE as well. With kMostRefusals 3, a row at refusals 1 goes to 2 and keeps its
            // state; the next refusal tests 2 + 1 >= 3 and gives it up. The CAST is needed because
            // the limit is passed as a string, and SQLite sorts any text above any integer.
            sqlite::query(*db_,
                          "UPDATE pending_uploads SET attempts = attempts + 1, last_error = ?2,"
                          " refusals = refusals + 1,"
                          " state = CASE WHEN refusals + 1 >= CAST(?3 AS INTEGER) THEN ?4 ELSE state END WHERE id = ?1",
                          {row, text, std::to_string(kMostRefusals), StateText(UploadState::GivenUp)});
            return;
    }
}

void Outbox::signedIn() {
    sqlite::query(*db_, "UPDATE pending_uploads SET state = ?1 WHERE state = ?2",
                  {StateText(UploadState::Waiting), StateText(UploadState::AwaitingSignIn)});
}

// Refusals start from 0 again, or the next refusal would give the result up at once. The
// unanswered mark stays, so a result that may have arrived is still checked first.
void Outbox::sendAgain(std::int64_t id) {
    sqlite::query(*db_, "UPDATE pending_uploads SET state = ?2, refusals = 0 WHERE id = ?1",
                  {std::to_string(id), StateText(UploadState::Waiting)});
}

namespace {

// The server says the session is gone: ours answers "Oturumunuz geçersiz. Lütfen tekrar
// giriş yapınız."; a main server of its own words is taken at the same words.
bool SaysSignInAgain(const std::string& message) {
    // find() compares bytes and so minds the case, which is why both spellings are listed.
    for (const char* word : {"Oturum", "oturum", "giriş yap", "Giriş yap", "tekrar giriş"})
        if (message.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

TryOutcome OutcomeOf(const UploadReply& reply, const HttpResponse&, bool hadToken) {
    switch (reply.outcome) {
        case UploadReply::Outcome::Stored: return TryOutcome::Stored;
        case UploadReply::Outcome::Refused:
            // Without a token any refusal is put down to the missing session, whatever its
            // message, so it never counts toward kMostRefusals.
            return !hadToken || SaysSignInAgain(reply.message) ? TryOutcome::SessionRefused : TryOutcome::Refused;
        case UploadReply::Outcome::Failed:
        case UploadReply::Outcome::Unexpected: return TryOutcome::NoAnswer;
    }
    return TryOutcome::NoAnswer;
}

std::filesystem::path OutboxFile(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) return ":memory:";
    return dataFolder / "outbox.sqlite";
}

std::string NewUploadId(Random& random) {
    const auto high = static_cast<unsigned long long>(random.uniform(0, INT64_MAX));
    const auto low = static_cast<unsigned long long>(random.uniform(0, INT64_MAX));
    // Two draws of 16 digits and the closing zero make 33. The zero padding keeps the length
    // fixed: a draw of 255 becomes 00000000000000ff.
    char id[33];
    std::snprintf(id, sizeof id, "%016llx%016llx", high, low);
    return id;
}

HttpRequest BuildPendingUpload(const std::string& url, const std::string& token,
                               const PendingUpload& pending) {
    HttpRequest request = BuildResultUpload(url, token, pending.code, pending.result);
    // The same id goes out with each try of this result; a fresh one per try would defeat the
    // server's check for repeats.
    request.parts.push_back({"upload_id", pending.uploadId});
    return request;
}

}  // namespace zenvor::outbox
