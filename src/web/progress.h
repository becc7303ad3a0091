#pragma once
// A small part of the web screen that follows the push client on its own and
// reports arriving registration tokens in its label (never their value).
#include <memory>
#include <optional>

#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"
#include "platform/log.h"
#include "platform/push.h"
#include "web/push_subscription.h"

namespace zenvor::web {

inline constexpr const char* kTokenReceivedText = "Bildirim anahtarı alındı.";

class progress {
public:
    progress(PushClient* client, Label& debugui, Log& log);

    // Checks the push client and, once it is available, subscribes; the caller
    // owns the routine (nothing to wait for when null).
    std::optional<Routine> Start();

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const PushMessage& message);

private:
    PushClient* client_;
    Label& debugui_;
    Log& log_;
    std::unique_ptr<PushSubscription> subscription_;
};

}  // namespace zenvor::web
