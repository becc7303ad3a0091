#pragma once
// The application's one outbox: opened once per process by the app wiring, handed to
// the scenes that use it when they are registered, and polled
// every frame by the engine, so what waits is sent at start and whenever the network
// comes back, on whatever screen is shown. Screens add and settle their own results
// through it; one sender per process means a result is never in two requests at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/services.h"
#include "outbox/outbox.h"
#include "outbox/outbox_sender.h"

namespace zenvor::outbox {

class OutboxService {
public:
    // Opens <data folder>/outbox.sqlite; a file that cannot be opened is logged and
    // leaves the service without a store (results are still sent, not kept). The
    // address and sign-in token are read at each send, never stored.
    explicit OutboxService(const Services& services, OutboxSenderOptions options = {});
    ~OutboxService();
    OutboxService(const OutboxService&) = delete;
    OutboxService& operator=(const OutboxService&) = delete;

    // One frame's step of the sender (see OutboxSender::poll).
    void poll();
    // Send what waits now, whatever the pause.
    void wake();
    // A new session: results refused for want of one go now, under it.
    void signedIn();
    // The results still being tried (those given up are not counted).
    int waiting() const { return waiting_; }
    // Results given up after lasting refusals, oldest first, with their reasons.
    std::vector<PendingUpload> notSent();
    // The user's two answers to a result not sent: try it again, or drop it.
    void sendAgain(std::int64_t id);
    void discard(std::int64_t id);

    // A result a screen sends itself, kept before its request goes out, under a new
    // upload id unless given one. Empty when there is no store or writing fails.
    std::optional<PendingUpload> add(const std::string& code, const ResultUpload& result,
                                     const std::string& uploadId = {}, const std::string& testNo = {});
    std::optional<PendingUpload> find(std::int64_t id);
    // While a screen's own request for it is out, the sender skips the result; a
    // screen closed before the reply releases it, and the sender sends it now.
    void hold(std::int64_t id);
    void release(std::int64_t id);
    // The screen's own request ended: stored leaves the outbox, anything else stays
    // (a refused one too: the user may sign in again); the result is released to
    // the sender's next pass.
    void settle(std::int64_t id, const UploadReply& reply, const HttpResponse& response);

private:
    void countWaiting();

    std::string token() const;

    Log& log_;
    Preferences& preferences_;
    const Settings* settings_;
    Clock& clock_;
    Random& random_;
    const NetworkStatus* network_;
    std::unique_ptr<Outbox> outbox_;
    std::unique_ptr<OutboxSender> sender_;
    int waiting_ = 0;
};

// Points the engine's frame loop at the outbox's poll, whatever the scene.
void AttachOutbox(Services& services, OutboxService& outbox);

}  // namespace zenvor::outbox
