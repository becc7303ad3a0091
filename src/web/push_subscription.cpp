/*
 * Turns a failed start of the availability check into a logged null, polls a started check once a
 * frame, and ties a subscription to an object's lifetime.
 */
#include "web/push_subscription.h"

#include <exception>
#include <string>

namespace zenvor::web {

std::shared_ptr<PushCheck> StartPushCheck(PushClient* client, Log& log) {
    if (client == nullptr) {
        log.error("push messaging: no client in this run");
        return nullptr;
    }
    try {
        return client->checkAvailability();
    } catch (const std::exception& e) {
        log.error(std::string("push messaging: the availability check did not start: ") + e.what());
        return nullptr;
    }
}

// check and onAvailable are taken by value so that the coroutine keeps them across frames; log
// must outlive the routine, and check must not be null.
Routine AwaitPushAvailability(std::shared_ptr<PushCheck> check, Log& log,
                              std::function<void()> onAvailable) {
    while (!check->done()) co_await nextFrame();
    const PushAvailability& result = check->result();
    if (result.available) {
        onAvailable();
    } else {
        log.error("push messaging not available: " + result.reason);
    }
}

PushSubscription::PushSubscription(PushClient& client, PushHandlers handlers)
    : client_(&client), id_(client.subscribe(std::move(handlers))) {}

PushSubscription::~PushSubscription() {
    // A default-constructed object has no client and nothing to unsubscribe.
    if (client_) client_->unsubscribe(id_);
}

}  // namespace zenvor::web
