#pragma once
// Failed attempts counted per key (a user name, a client address): after
// `maxFailures` within `window`, the key is refused until the window has passed
// since its first failure. Keys that never failed cost nothing; the table is
// bounded, dropping the oldest entries first.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "platform/clock.h"

namespace zenvor::server {

struct ThrottleOptions {
    int maxFailures = 5;                             // failures allowed per window
    std::chrono::seconds window = std::chrono::minutes(15);  // counted from the first failure
    std::size_t maxKeys = 100000;                    // keys remembered at most
};

class AttemptThrottle {
public:
    AttemptThrottle(const Clock& clock, ThrottleOptions options = {});

    // False while the key has used up its failures.
    bool allowed(const std::string& key);
    void failed(const std::string& key);
    void succeeded(const std::string& key);

private:
    struct Entry {
        std::chrono::system_clock::time_point first;
        int failures = 0;
    };
    void forgetOld(std::chrono::system_clock::time_point now);

    const Clock& clock_;
    ThrottleOptions options_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace zenvor::server
