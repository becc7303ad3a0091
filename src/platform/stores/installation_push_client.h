#pragma once
// The desktop has no push service. So that a sign-in registers this installation
// with the main server as a phone does (the server lists a user's uploads under a
// device only through that registration), this client hands out a stand-in
// registration token: random, made once per installation and kept with the
// credentials under "fcmToken". The token is also what lets the server tell a
// sign-in on this installation from a stranger naming its device identifier, so
// it never leaves protected storage except in the registration. No message ever
// arrives.
#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/push.h"

namespace zenvor {

class InstallationPushClient final : public PushClient {
public:
    // `random` must be a source that cannot be predicted (SystemRandom).
    InstallationPushClient(Preferences& store, Random& random);

    // Ends at once, available.
    std::shared_ptr<PushCheck> checkAvailability() override;
    // The token reaches the new subscriber at once, on the calling (main) thread.
    SubscriptionId subscribe(PushHandlers handlers) override;
    void unsubscribe(SubscriptionId id) override;

    // This installation's token, made and stored on first use: 64 hexadecimal characters.
    std::string token();

private:
    Preferences& store_;
    Random& random_;
    std::map<SubscriptionId, PushHandlers> subscribers_;
    SubscriptionId next_ = 1;
};

}  // namespace zenvor
