#pragma once
// Attempts counted per key (a user name, a client address): within `window` of
// the first counted attempt, at most `maxFailures` are let through; a success
// clears the key or gives its attempt back. Check and count are one step in the
// store, so attempts arriving together cannot all pass one check, and every
// server on one database counts the same attempts.
#include <chrono>
#include <string>

#include "store.h"

namespace zenvor::server {

struct ThrottleOptions {
    int maxFailures = 5;                                     // attempts let through per window, failed or not yet
    std::chrono::seconds window = std::chrono::minutes(15);  // counted from the first attempt
};

class AttemptThrottle {
public:
    explicit AttemptThrottle(Store& store, ThrottleOptions options = {});

    // Counts an attempt; false when the key has used up its window.
    bool take(const std::string& key);
    // The attempt failed: it stays counted (and ended windows are swept).
    void failed(const std::string& key);
    // The attempt succeeded: the key starts afresh.
    void succeeded(const std::string& key);
    // The attempt does not count after all (it was never tried, or it succeeded
    // under a key a success must not clear).
    void giveBack(const std::string& key);

private:
    Store& store_;
    ThrottleOptions options_;
};

}  // namespace zenvor::server
