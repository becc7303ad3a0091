/*
 * Runs the push availability check and, once the service is there, holds a subscription whose
 * handlers set a fixed label text and log a message's sender.
 */
#include "web/progress.h"

namespace zenvor::web {

progress::progress(PushClient* client, Label& debugui, Log& log)
    : client_(client), debugui_(debugui), log_(log) {}

std::optional<Routine> progress::Start() {
    auto check = StartPushCheck(client_, log_);
    if (!check) return std::nullopt;
    return AwaitPushAvailability(std::move(check), log_, [this] {
        // client_ is not null here: StartPushCheck returns null for a null client, and Start then
        // stops early.
        subscription_ = std::make_unique<PushSubscription>(
            *client_, PushHandlers{[this](const std::string& t) { OnTokenReceived(t); },
                                   [this](const PushMessage& m) { OnMessageReceived(m); }});
    });
}

void progress::OnTokenReceived(const std::string&) { debugui_.text = kTokenReceivedText; }

void progress::OnMessageReceived(const PushMessage& message) {
    log_.info("Received a new message from: " + message.from);
}

}  // namespace zenvor::web
