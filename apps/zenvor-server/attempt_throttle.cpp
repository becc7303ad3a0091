#include "attempt_throttle.h"

namespace zenvor::server {

AttemptThrottle::AttemptThrottle(Store& store, ThrottleOptions options) : store_(store), options_(options) {}

bool AttemptThrottle::allowed(const std::string& key) {
    return store_.failuresInWindow(key, options_.window) < options_.maxFailures;
}

void AttemptThrottle::failed(const std::string& key) { store_.addFailure(key, options_.window); }

void AttemptThrottle::succeeded(const std::string& key) { store_.clearFailures(key); }

}  // namespace zenvor::server
