#pragma once
// The outbox: every graded result waits here, in an SQLite file in the user's data
// folder, from the moment it is to be sent until the server has answered it. A
// result is written before its first request goes out and removed only after the
// server's answer, so a run killed at any point loses nothing; each carries an
// upload id the server keys on, so a result sent again after a lost reply is
// stored once. The sign-in token is not kept here: it is read at sending time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "outbox/upload_request.h"

namespace zenvor::sqlite {
class Connection;
}

namespace zenvor::outbox {

struct PendingUpload {
    std::int64_t id = 0;            // the outbox's own order: lower is older
    std::string uploadId;           // sent as the "upload_id" part
    std::int64_t queuedAt = 0;      // seconds since 1970 UTC
    std::string code;               // the test's QR code
    ResultUpload result;
    int attempts = 0;               // requests that ended without the server's answer
    std::string lastError;          // the last such request's error text
};

class Outbox {
public:
    // Opens or creates the outbox file; ":memory:" keeps it for this run only.
    // Throws sqlite::SqliteException naming the file when it cannot be opened.
    explicit Outbox(const std::filesystem::path& file);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    PendingUpload add(const std::string& code, const ResultUpload& result,
                      const std::string& uploadId, std::chrono::system_clock::time_point now);
    std::vector<PendingUpload> pending();  // oldest first
    std::optional<PendingUpload> find(std::int64_t id);
    int count();
    // Removing an id that is not there (already sent) does nothing.
    void remove(std::int64_t id);
    void noteFailure(std::int64_t id, const std::string& error);

private:
    std::unique_ptr<sqlite::Connection> db_;
};

// <data folder>/outbox.sqlite; ":memory:" when there is no data folder.
std::filesystem::path OutboxFile(const std::filesystem::path& dataFolder);

// 32 hexadecimal digits from two draws of `random`: unique enough to name one upload.
std::string NewUploadId(Random& random);

// The upload request of a pending result, its upload id as the last part.
HttpRequest BuildPendingUpload(const std::string& url, const std::string& token,
                               const PendingUpload& pending);

}  // namespace zenvor::outbox
