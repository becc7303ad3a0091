#pragma once
// Uniform integers from a 64-bit Mersenne Twister seeded from the clock.
#include <cstdint>
#include <random>

#include "platform/clock.h"

namespace zenvor {

class SeededRandom final : public Random {
public:
    // Seeds from the clock's current time, in its finest unit.
    explicit SeededRandom(const Clock& clock);
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

    std::int64_t uniform(std::int64_t lo, std::int64_t hi) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace zenvor
