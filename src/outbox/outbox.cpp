#include "outbox/outbox.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "sqlite/connection.h"

namespace zenvor::outbox {
namespace {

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

constexpr const char* kColumns =
    "id, upload_id, queued_at, code, dogru, yanlis, bos, net, puan, user_answer, student_no,"
    " attempts, last_error";

// Numbers go in as text: the shortest form that reads back to the same value.
std::string Exact(double value) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

template <class T>
T Parse(const std::string& text) {
    T value{};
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
        p.result = {Parse<int>(text("dogru")),     Parse<int>(text("yanlis")),
                    Parse<int>(text("bos")),       Parse<double>(text("net")),
                    Parse<double>(text("puan")),   text("user_answer"),
                    text("student_no")};
        p.attempts = Parse<int>(text("attempts"));
        p.lastError = text("last_error");
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

namespace {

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
    db_->execute("PRAGMA busy_timeout = 5000");
    db_->execute(kSchema);
}

Outbox::~Outbox() = default;

PendingUpload Outbox::add(const std::string& code, const ResultUpload& r,
                          const std::string& uploadId, std::chrono::system_clock::time_point now) {
    const std::string queuedAt = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    const std::string dogru = std::to_string(r.dogru), yanlis = std::to_string(r.yanlis),
                      bos = std::to_string(r.bos), net = Exact(r.net), puan = Exact(r.puan);
    sqlite::query(*db_,
                  "INSERT INTO pending_uploads(upload_id, queued_at, code, dogru, yanlis, bos, net,"
                  " puan, user_answer, student_no) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                  {uploadId, queuedAt, code, dogru, yanlis, bos, net, puan, r.ogrenci_cevaplari,
                   r.ogrenci_no});
    const auto rows = Rows(sqlite::query(
        *db_, std::string("SELECT ") + kColumns + " FROM pending_uploads WHERE upload_id = ?1",
        {uploadId}));
    return rows.at(0);
}

std::vector<PendingUpload> Outbox::pending() {
    return Rows(sqlite::query(
        *db_, std::string("SELECT ") + kColumns + " FROM pending_uploads ORDER BY id"));
}

std::optional<PendingUpload> Outbox::find(std::int64_t id) {
    const auto rows = Rows(sqlite::query(
        *db_, std::string("SELECT ") + kColumns + " FROM pending_uploads WHERE id = ?1",
        {std::to_string(id)}));
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

int Outbox::count() {
    const auto t = sqlite::query(*db_, "SELECT COUNT(*) AS n FROM pending_uploads");
    return Parse<int>(sqlite::textOf(t.at(0, "n")));
}

void Outbox::remove(std::int64_t id) {
    sqlite::query(*db_, "DELETE FROM pending_uploads WHERE id = ?1", {std::to_string(id)});
}

void Outbox::noteFailure(std::int64_t id, const std::string& error) {
    sqlite::query(*db_,
                  "UPDATE pending_uploads SET attempts = attempts + 1, last_error = ?2 WHERE id = ?1",
                  {std::to_string(id), error});
}

std::filesystem::path OutboxFile(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) return ":memory:";
    return dataFolder / "outbox.sqlite";
}

std::string NewUploadId(Random& random) {
    const auto high = static_cast<unsigned long long>(random.uniform(0, INT64_MAX));
    const auto low = static_cast<unsigned long long>(random.uniform(0, INT64_MAX));
    char id[33];
    std::snprintf(id, sizeof id, "%016llx%016llx", high, low);
    return id;
}

HttpRequest BuildPendingUpload(const std::string& url, const std::string& token,
                               const PendingUpload& pending) {
    HttpRequest request = BuildResultUpload(url, token, pending.code, pending.result);
    request.parts.push_back({"upload_id", pending.uploadId});
    return request;
}

}  // namespace zenvor::outbox
