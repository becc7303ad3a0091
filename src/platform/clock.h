#pragma once
// Time and randomness reach the code through these, so that tests can fix them.
#include <chrono>
#include <cstdint>

namespace zenvor {

class Clock {
public:
    virtual ~Clock() = default;
    // Current wall-clock time (UTC).
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class Random {
public:
    virtual ~Random() = default;
    // A uniformly drawn integer in [lo, hi], both ends included.
    virtual std::int64_t uniform(std::int64_t lo, std::int64_t hi) = 0;
};

}  // namespace zenvor
