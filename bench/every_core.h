#pragma once
// Runs `work(i)` for every i in [0, count) on every core, each thread taking every
// n-th index, and returns when all are done. For making and reading test material
// ahead of a benchmark's one-core measurements.
#include <algorithm>
#include <thread>
#include <vector>

template <class Work>
void ForEachOnEveryCore(int count, Work work) {
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = t; i < count; i += threads) work(i);
        });
    for (auto& t : pool) t.join();
}
