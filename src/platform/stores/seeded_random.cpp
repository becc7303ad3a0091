/*
 * Draws repeatable pseudo-random integers, both bounds included: engine_ advances with each draw,
 * so one seed and one sequence of calls give the same numbers with the same standard library.
 */
#include "platform/stores/seeded_random.h"

#include <stdexcept>

namespace zenvor {

SeededRandom::SeededRandom(const Clock& clock)
    : engine_(static_cast<std::uint64_t>(clock.now().time_since_epoch().count())) {}

std::int64_t SeededRandom::uniform(std::int64_t lo, std::int64_t hi) {
    if (lo > hi) throw std::invalid_argument("SeededRandom::uniform: lo > hi");
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_);
}

}  // namespace zenvor
