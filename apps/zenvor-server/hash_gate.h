#pragma once
// A bound on the slow hashing (Argon2 of passwords and student codes): each run
// takes tens of megabytes and a core for a good fraction of a second, so only
// `slots` run at once, at most `waiting` more wait for a slot, and the rest are
// turned away at once, leaving the workers free for every other request.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace zenvor::server {

struct HashGateOptions {
    std::size_t slots = 2;                      // hashes run at once
    std::size_t waiting = 8;                    // callers waiting for a slot at most
    std::chrono::milliseconds maxWait{3000};    // then a waiting caller is turned away too
    int retryAfterSeconds = 2;                  // what a turned-away client is told to wait
};

class HashGate {
public:
    explicit HashGate(HashGateOptions options = {});

    // Holds a slot until destroyed.
    class Pass {
    public:
        explicit Pass(HashGate& gate) : gate_(&gate) {}
        Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass();

    private:
        HashGate* gate_;
    };

    // A slot, or empty when none came free in time or too many wait already.
    std::optional<Pass> enter();
    int retryAfterSeconds() const { return options_.retryAfterSeconds; }

private:
    void leave();

    HashGateOptions options_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t running_ = 0;
    std::size_t waiting_ = 0;
};

}  // namespace zenvor::server
