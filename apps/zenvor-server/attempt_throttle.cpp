#include "attempt_throttle.h"

namespace zenvor::server {

AttemptThrottle::AttemptThrottle(const Clock& clock, ThrottleOptions options)
    : clock_(clock), options_(options) {}

bool AttemptThrottle::allowed(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return true;
    if (clock_.now() - it->second.first >= options_.window) {
        entries_.erase(it);
        return true;
    }
    return it->second.failures < options_.maxFailures;
}

void AttemptThrottle::failed(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    auto [it, added] = entries_.try_emplace(key, Entry{now, 0});
    if (!added && now - it->second.first >= options_.window) it->second = Entry{now, 0};
    ++it->second.failures;
    if (entries_.size() > options_.maxKeys) forgetOld(now);
}

void AttemptThrottle::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

// Past the bound, ended windows go first, then the oldest remaining entries.
void AttemptThrottle::forgetOld(std::chrono::system_clock::time_point now) {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = now - it->second.first >= options_.window ? entries_.erase(it) : std::next(it);
    while (entries_.size() > options_.maxKeys) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.first < oldest->second.first) oldest = it;
        entries_.erase(oldest);
    }
}

}  // namespace zenvor::server
