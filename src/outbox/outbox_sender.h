#pragma once
// Sends the outbox's results, oldest first, one request at a time, without blocking:
// poll() is called once per frame (the HTTP client is polled by the frame loop).
// It starts when woken (at start, after a new result) and when the network comes
// back; after a request that ends without the server's answer it stops and tries
// again after a pause, so an unreachable server is not hammered every frame.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/http.h"
#include "outbox/outbox.h"

namespace zenvor::outbox {

struct OutboxSenderOptions {
    double retrySeconds = 30;  // after a failed request, wait this long before the next
};

// Where a result goes and the token it goes with, read at sending time.
struct UploadTarget {
    std::string url;      // main server base address + api path
    std::string token;    // the stored sign-in token; may be empty
    std::string listUrl;  // the report server's list of this device's results; empty: no
                          // arrival check before a resend after a try with no answer
};


class OutboxSender {
public:
    // Called when a request ends: the result and what its reply meant. On Stored the
    // result has left the outbox; otherwise it waits for the next try (a refused one
    // does not hold up the results behind it).
    using OnReply = std::function<void(const PendingUpload&, const UploadReply&,
                                       const HttpResponse&)>;

    OutboxSender(Outbox& outbox, HttpClient& http, const Clock& clock,
                 std::function<UploadTarget()> target, OutboxSenderOptions options = {});

    // Send what waits now, whatever the pause.
    void wake();
    // One step: a finished request is settled, a due one started. `reachable`: the
    // device has a network; its return after none wakes the sender.
    void poll(bool reachable = true);
    // A result the caller is sending itself is skipped until released.
    void hold(std::int64_t id);
    void release(std::int64_t id);
    // A request of the caller's ended without the server's answer: try what waits
    // after the pause, unless a pass is due sooner.
    void retryAfterPause();
    // No request in flight and nothing due now.
    bool idle() const;
    int waiting() const { return waiting_; }

    OnReply onReply;

private:
    void settle();
    void startNext();
    // The arrival check's answer: the result is dropped, or its upload goes now.
    void settleCheck(const HttpResponse& response);
    void sendUpload();
    void noAnswer();

    Outbox& outbox_;
    HttpClient& http_;
    const Clock& clock_;
    std::function<UploadTarget()> target_;
    OutboxSenderOptions options_;
    std::shared_ptr<HttpCall> call_;
    std::optional<PendingUpload> sending_;
    UploadTarget sendingTo_;
    bool checking_ = false;  // call_ asks the result list, not the main server
    std::set<std::int64_t> held_;
    std::set<std::int64_t> triedThisPass_;  // refused in this pass: not sent again in it
    std::chrono::system_clock::time_point nextTry_{};
    bool awake_ = true;
    bool wasReachable_ = true;
    int waiting_ = 0;
};

// Results that the server stored or refused, and results that still wait (the
// refused ones among them), after one drain.
struct DrainReport {
    int stored = 0;
    int refused = 0;
    int stillWaiting = 0;
};

// Sends every waiting result once, oldest first, blocking until each is answered;
// stops at the first request that ends without the server's answer. For tools.
DrainReport DrainOutbox(Outbox& outbox, HttpClient& http, const UploadTarget& target,
                        const OutboxSender::OnReply& onReply = {});

}  // namespace zenvor::outbox
