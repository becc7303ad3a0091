/*
 * Hands out one installation token in place of a push service's: token() reads it from the store
 * or makes and keeps it, and subscribe() passes it to a new subscriber's tokenReceived, if set,
 * before returning.
 */
#include "platform/stores/installation_push_client.h"

namespace zenvor {
namespace {

constexpr std::string_view kTokenKey = "fcmToken";
constexpr std::size_t kTokenBytes = 32;

bool looksLikeToken(const std::string& text) {
    return text.size() == kTokenBytes * 2 &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

InstallationPushClient::InstallationPushClient(Preferences& store, Random& random)
    : store_(store), random_(random) {}

std::shared_ptr<PushCheck> InstallationPushClient::checkAvailability() {
    return std::make_shared<FinishedPushCheck>(PushAvailability{true, {}});
}

std::string InstallationPushClient::token() {
    // A kept text of another shape counts as none and is overwritten below.
    if (auto kept = store_.get(kTokenKey); kept && looksLikeToken(*kept)) return *kept;
    static constexpr char digits[] = "0123456789abcdef";
    std::string made;
    for (std::size_t i = 0; i < kTokenBytes; ++i) {
        const auto byte = random_.uniform(0, 255);
        // High half first: byte 167 gives digits 10 and 7, so "a7".
        made += digits[byte >> 4];
        made += digits[byte & 15];
    }
    store_.set(kTokenKey, made);
    return made;
}

PushClient::SubscriptionId InstallationPushClient::subscribe(PushHandlers handlers) {
    const SubscriptionId id = next_++;
    // Copied before the move, so the call below still has its function even if the handler
    // unsubscribes this id.
    auto tokenReceived = handlers.tokenReceived;
    subscribers_.emplace(id, std::move(handlers));
    if (tokenReceived) tokenReceived(token());
    return id;
}

void InstallationPushClient::unsubscribe(SubscriptionId id) { subscribers_.erase(id); }

}  // namespace zenvor
