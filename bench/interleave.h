#pragma once

// Ours against a floor in one run: both measured in the same iterations, taking turns
// at going first, so that the machine's load falls on both alike.
#include <chrono>

#include <benchmark/benchmark.h>

namespace zenvor::bench {

// Runs `floor` and `ours` once per iteration, alternating which goes first, and
// reports both means (floor_ms, ours_ms) and their ratio.
template <class Floor, class Ours>
void Interleave(benchmark::State& state, Floor floor, Ours ours) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    double floorTotal = 0, oursTotal = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto start = Clock::now();
            if (floorFirst == (pass == 0)) {
                floor();
                floorTotal += seconds(Clock::now() - start);
            } else {
                ours();
                oursTotal += seconds(Clock::now() - start);
            }
        }
        floorFirst = !floorFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorTotal / n * 1e3;
    state.counters["ours_ms"] = oursTotal / n * 1e3;
    state.counters["ratio"] = oursTotal / floorTotal;
}

}  // namespace zenvor::bench
