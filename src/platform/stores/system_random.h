#pragma once
// Uniform integers from the operating system's random source. For values that
// must not be guessed: the device identifier and the stand-in push token name a
// user's results to the servers.
#include <random>
#include <stdexcept>

#include "platform/clock.h"

namespace zenvor {

class SystemRandom final : public Random {
public:
    std::int64_t uniform(std::int64_t lo, std::int64_t hi) override {
        if (lo > hi) throw std::invalid_argument("SystemRandom::uniform: lo > hi");
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(source_);
    }

private:
    std::random_device source_;  // getrandom(2) on Linux
};

}  // namespace zenvor
