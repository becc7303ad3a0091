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

// Where a kept result stands.
enum class UploadState {
    Waiting,         // sent at the next pass
    AwaitingSignIn,  // refused for want of a session: sent again after the next sign-in
    GivenUp,         // refused for a lasting reason too often: "not sent", until the user acts
};

// How one try ended, for the outbox's books.
enum class TryOutcome {
    Stored,          // the server has it: it leaves the outbox
    NoAnswer,        // no connection, time-out, HTTP error or an unreadable reply
    SessionRefused,  // refused, and a new session can mend it (no token, or it ran out)
    Refused,         // refused for a reason a new session does not change
};

// Lasting refusals a result takes before it is given up.
inline constexpr int kMostRefusals = 3;

// What a reply means for the books; `hadToken`: the try carried a sign-in token.
TryOutcome OutcomeOf(const UploadReply& reply, const HttpResponse& response, bool hadToken);

struct PendingUpload {
    std::int64_t id = 0;            // the outbox's own order: lower is older
    std::string uploadId;           // sent as the "upload_id" part
    std::int64_t queuedAt = 0;      // seconds since 1970 UTC
    std::string code;               // the test's QR code
    ResultUpload result;
    int attempts = 0;               // requests that did not store it
    std::string lastError;          // the last such request's error text or refusal
    std::string testNo;             // the test's number, when known (for the arrival check)
    UploadState state = UploadState::Waiting;
    int refusals = 0;               // lasting refusals so far
    bool unanswered = false;        // a try ended with no answer: it may have arrived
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
                      const std::string& uploadId, std::chrono::system_clock::time_point now,
                      const std::string& testNo = {});
    // The results still being tried (waiting or awaiting a sign-in), oldest first.
    std::vector<PendingUpload> pending();
    // Those a pass sends now: waiting, oldest first.
    std::vector<PendingUpload> due();
    // Those given up: "not sent", oldest first.
    std::vector<PendingUpload> notSent();
    std::optional<PendingUpload> find(std::int64_t id);
    // The results still being tried.
    int count();
    // Removing an id that is not there (already sent) does nothing.
    void remove(std::int64_t id);
    // A try that did not store: counts it and keeps the reason.
    void noteFailure(std::int64_t id, const std::string& error);
    // One try's end in the books: stored leaves; no answer marks it as perhaps arrived;
    // a session refusal waits for a sign-in; a lasting refusal counts toward giving up.
    void record(std::int64_t id, TryOutcome outcome, const std::string& text,
                std::chrono::system_clock::time_point now);
    // A new session: what waited for one is sent again.
    void signedIn();
    // The user asks a given-up result to be tried again, from no refusals.
    void sendAgain(std::int64_t id);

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
