#pragma once
// Waiting for the push client's availability check and holding a subscription for
// as long as its subscriber lives.
#include <functional>
#include <memory>

#include "platform/engine/routine.h"
#include "platform/log.h"
#include "platform/push.h"

namespace zenvor::web {

// Starts the check; nullptr (logged) when there is no client or it cannot start.
std::shared_ptr<PushCheck> StartPushCheck(PushClient* client, Log& log);

// Waits frame by frame for the check to end; calls `onAvailable` when the service
// is there, else logs an error naming the reason.
Routine AwaitPushAvailability(std::shared_ptr<PushCheck> check, Log& log,
                              std::function<void()> onAvailable);

// Unsubscribes when destroyed.
class PushSubscription {
public:
    PushSubscription() = default;
    PushSubscription(PushClient& client, PushHandlers handlers);
    ~PushSubscription();
    PushSubscription(const PushSubscription&) = delete;
    PushSubscription& operator=(const PushSubscription&) = delete;
    bool active() const { return client_ != nullptr; }

private:
    PushClient* client_ = nullptr;
    PushClient::SubscriptionId id_ = 0;
};

}  // namespace zenvor::web
