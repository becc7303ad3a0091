#pragma once
// A push-messaging client for tests: checks stay pending until the test ends them,
// and tokens and messages are delivered on command to every subscriber.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/push.h"

namespace zenvor {

class FakePushClient final : public PushClient {
public:
    std::shared_ptr<PushCheck> checkAvailability() override {
        ++checksStarted;
        if (failToStart) throw std::runtime_error("push check could not start");
        auto check = std::make_shared<Check>();
        pending_.push_back(check);
        return check;
    }
    SubscriptionId subscribe(PushHandlers handlers) override {
        const SubscriptionId id = nextId_++;
        subscribers_[id] = std::move(handlers);
        return id;
    }
    void unsubscribe(SubscriptionId id) override { subscribers_.erase(id); }

    // Ends every pending check as available, or not with `reason`.
    void completeChecks(bool available, const std::string& reason = {}) {
        for (auto& check : pending_) {
            check->availability = {available, reason};
            check->finished = true;
        }
        pending_.clear();
    }
    void deliverToken(const std::string& token) {
        for (auto& [id, h] : copy()) {
            if (h.tokenReceived) h.tokenReceived(token);
        }
    }
    void deliverMessage(const PushMessage& message) {
        for (auto& [id, h] : copy()) {
            if (h.messageReceived) h.messageReceived(message);
        }
    }

    std::size_t subscribers() const { return subscribers_.size(); }
    std::size_t pendingChecks() const { return pending_.size(); }
    int checksStarted = 0;
    bool failToStart = false;  // checkAvailability() throws

private:
    struct Check final : PushCheck {
        bool done() const override { return finished; }
        const PushAvailability& result() const override { return availability; }
        PushAvailability availability;
        bool finished = false;
    };
    // Handlers may unsubscribe while being called.
    std::map<SubscriptionId, PushHandlers> copy() const { return subscribers_; }

    std::vector<std::shared_ptr<Check>> pending_;
    std::map<SubscriptionId, PushHandlers> subscribers_;
    SubscriptionId nextId_ = 1;
};

}  // namespace zenvor
