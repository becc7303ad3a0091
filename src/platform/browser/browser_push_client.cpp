#include "platform/browser/browser_push_client.h"

#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

BrowserPushClient*& Current() {
    static BrowserPushClient* client = nullptr;
    return client;
}

}  // namespace

class BrowserPushClient::Check final : public PushCheck {
public:
    bool done() const override { return done_; }
    const PushAvailability& result() const override { return result_; }
    void finish(PushAvailability r) {
        result_ = std::move(r);
        done_ = true;
    }

private:
    bool done_ = false;
    PushAvailability result_;
};

BrowserPushClient::~BrowserPushClient() {
    // A newer client may have taken the place since, and must keep it.
    if (Current() == this) Current() = nullptr;
    for (const auto& [ours, theirs] : onStandIn_) standIn_.unsubscribe(theirs);
}

std::shared_ptr<PushCheck> BrowserPushClient::checkAvailability() {
    Current() = this;
    auto check = std::make_shared<Check>();
    // Tests that an answer is known, not that it was yes: a known no also ends the check at once.
    if (pageHasPush_) {
        check->finish({true, {}});
        return check;
    }
    check_ = check;
    page::pushCheck();
    return check;
}

void BrowserPushClient::answered(bool available, const std::string& reason) {
    // Read before the next line overwrites it.
    const bool first = !pageHasPush_.has_value();
    pageHasPush_ = available;
    (void)reason;  // the stand-in stands in; nothing for the user to do about it
    if (check_) {
        check_->finish({true, {}});
        check_.reset();
    }
    // Subscribers that came before the answer, or whose subscription the page refused,
    // get the stand-in's token.
    if (!available && (first || token_.empty())) {
        for (auto& [id, handlers] : subscribers_) {
            if (onStandIn_.count(id) == 0) onStandIn_[id] = standIn_.subscribe(handlers);
        }
    } else if (available && first && token_.empty() && !subscribers_.empty()) {
        // One request covers everyone who subscribed before the answer, as token() goes through
        // them all.
        page::pushSubscribe();
    }
}

void BrowserPushClient::token(const std::string& token) {
    token_ = token;
    for (auto& [id, handlers] : subscribers_)
        if (onStandIn_.count(id) == 0 && handlers.tokenReceived) handlers.tokenReceived(token);
}

PushClient::SubscriptionId BrowserPushClient::subscribe(PushHandlers handlers) {
    Current() = this;
    const SubscriptionId id = next_++;
    subscribers_[id] = handlers;
    if (pageHasPush_ && !*pageHasPush_) {
        // The map above took a copy, so this one can be moved.
        onStandIn_[id] = standIn_.subscribe(std::move(handlers));
    } else if (!token_.empty()) {
        if (handlers.tokenReceived) handlers.tokenReceived(token_);
    } else if (pageHasPush_) {
        // With no answer yet nothing is asked here; answered() does it later.
        page::pushSubscribe();
    }
    return id;
}

void BrowserPushClient::unsubscribe(SubscriptionId id) {
    subscribers_.erase(id);
    if (auto it = onStandIn_.find(id); it != onStandIn_.end()) {
        standIn_.unsubscribe(it->second);
        onStandIn_.erase(it);
    }
}

void BrowserPushClient::availabilityAnswered(bool available, const std::string& reason) {
    if (Current() != nullptr) Current()->answered(available, reason);
}

void BrowserPushClient::tokenAnswered(const std::string& token) {
    if (Current() != nullptr) Current()->token(token);
}

}  // namespace zenvor::browser
