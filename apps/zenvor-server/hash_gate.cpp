/*
 * Counts running and waiting hashes under one mutex; the Pass from enter() returns its slot
 * through leave() when destroyed, so the gate must outlive its passes.
 */
#include "hash_gate.h"

namespace zenvor::server {

HashGate::HashGate(HashGateOptions options) : options_(options) {
    if (options_.slots == 0) options_.slots = 1;
}

HashGate::Pass::~Pass() {
    // A moved-from Pass has a null gate_, so a slot is returned once.
    if (gate_) gate_->leave();
}

std::optional<HashGate::Pass> HashGate::enter() {
    std::unique_lock lock(mutex_);
    if (running_ >= options_.slots) {
        if (waiting_ >= options_.waiting) return std::nullopt;
        ++waiting_;
        const bool free = freed_.wait_for(lock, options_.maxWait, [this] { return running_ < options_.slots; });
        --waiting_;
        if (!free) return std::nullopt;
    }
    ++running_;
    return std::optional<Pass>(std::in_place, *this);
}

void HashGate::leave() {
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    freed_.notify_one();
}

}  // namespace zenvor::server
