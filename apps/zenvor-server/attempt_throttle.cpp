/*
 * Applies one limit and window to counts kept in the store; take() comes first, then one of the
 * other three reports the outcome.
 */
#include "attempt_throttle.h"

namespace zenvor::server {

AttemptThrottle::AttemptThrottle(Store& store, ThrottleOptions options) : store_(store), options_(options) {}

bool AttemptThrottle::take(const std::string& key) {
    return store_.takeAttempt(key, options_.maxFailures, options_.window);
}

// The key is unused because take() has already counted the attempt.
void AttemptThrottle::failed(const std::string&) { store_.sweepAttempts(options_.window); }

void AttemptThrottle::succeeded(const std::string& key) { store_.clearFailures(key); }

void AttemptThrottle::giveBack(const std::string& key) { store_.returnAttempt(key); }

}  // namespace zenvor::server
