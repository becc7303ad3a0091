#pragma once
// Failed attempts counted per key (a user name, a client address): after
// `maxFailures` within `window`, the key is refused until the window has passed
// since its first failure. The counts live in the store, so every server on one
// database counts the same failures; keys that never failed cost nothing, and
// ended windows are swept as new failures come.
#include <chrono>
#include <string>

#include "store.h"

namespace zenvor::server {

struct ThrottleOptions {
    int maxFailures = 5;                                     // failures allowed per window
    std::chrono::seconds window = std::chrono::minutes(15);  // counted from the first failure
};

class AttemptThrottle {
public:
    explicit AttemptThrottle(Store& store, ThrottleOptions options = {});

    // False while the key has used up its failures.
    bool allowed(const std::string& key);
    void failed(const std::string& key);
    void succeeded(const std::string& key);

private:
    Store& store_;
    ThrottleOptions options_;
};

}  // namespace zenvor::server
