#pragma once
// Push-messaging boundary: an availability check that ends asynchronously, then
// registration tokens and messages for whoever subscribed. Events run on the main
// thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zenvor {

struct PushAvailability {
    bool available = false;
    std::string reason;  // why not, when not available
};

// A check under way; its result is valid once done().
class PushCheck {
public:
    virtual ~PushCheck() = default;
    virtual bool done() const = 0;
    virtual const PushAvailability& result() const = 0;
};

struct PushMessage {
    std::string from;                          // the sender
    std::map<std::string, std::string> data;  // the message's payload
};

struct PushHandlers {
    std::function<void(const std::string& token)> tokenReceived;
    std::function<void(const PushMessage& message)> messageReceived;
};

class PushClient {
public:
    using SubscriptionId = int;
    virtual ~PushClient() = default;
    // Starts the availability check; throws std::runtime_error when it cannot start.
    virtual std::shared_ptr<PushCheck> checkAvailability() = 0;
    // Handlers stay subscribed until unsubscribe(); a subscriber must leave before
    // it dies.
    virtual SubscriptionId subscribe(PushHandlers handlers) = 0;
    virtual void unsubscribe(SubscriptionId id) = 0;
};

// A check that has already ended with the given result.
class FinishedPushCheck final : public PushCheck {
public:
    explicit FinishedPushCheck(PushAvailability result) : result_(std::move(result)) {}
    bool done() const override { return true; }
    const PushAvailability& result() const override { return result_; }

private:
    PushAvailability result_;
};

// The desktop has no push service: every check ends unavailable and nothing arrives.
class NoPushClient final : public PushClient {
public:
    static constexpr const char* kReason = "no push service on this platform";
    std::shared_ptr<PushCheck> checkAvailability() override {
        return std::make_shared<FinishedPushCheck>(PushAvailability{false, kReason});
    }
    SubscriptionId subscribe(PushHandlers) override { return 0; }
    void unsubscribe(SubscriptionId) override {}
};

}  // namespace zenvor
