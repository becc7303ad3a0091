#pragma once
// PushClient on the browser's push service where the page has one (a service worker,
// PushManager and the server's key), else the installation stand-in the desktop uses:
// a sign-in then registers this installation with the main server either way. The
// browser's subscription (its JSON) is the token; messages go to the service worker,
// not to the core, as a closed phone application's notifications would.
#include <map>
#include <memory>
#include <optional>

#include "platform/push.h"
#include "platform/stores/installation_push_client.h"

namespace zenvor::browser {

class BrowserPushClient final : public PushClient {
public:
    explicit BrowserPushClient(InstallationPushClient& standIn) : standIn_(standIn) {}
    ~BrowserPushClient() override;

    // Ends when the page has answered: available either way (the stand-in is).
    std::shared_ptr<PushCheck> checkAvailability() override;
    // With the page's push service, the token comes when the page has subscribed;
    // without, the stand-in's at once.
    SubscriptionId subscribe(PushHandlers handlers) override;
    void unsubscribe(SubscriptionId id) override;

    // The page's answers (exports.cpp).
    static void availabilityAnswered(bool available, const std::string& reason);
    static void tokenAnswered(const std::string& token);

private:
    class Check;
    void answered(bool available, const std::string& reason);
    void token(const std::string& token);

    InstallationPushClient& standIn_;
    std::optional<bool> pageHasPush_;  // unknown until the page answers a check
    std::shared_ptr<Check> check_;     // the check under way
    std::map<SubscriptionId, PushHandlers> subscribers_;
    std::map<SubscriptionId, SubscriptionId> onStandIn_;  // ours -> the stand-in's
    SubscriptionId next_ = 1;
    std::string token_;
};

}  // namespace zenvor::browser
