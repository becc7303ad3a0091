#include "scan_all.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <opencv2/core/utility.hpp>

namespace zenvor::cli {

std::vector<ScanOutcome> ScanAll(const std::vector<Input>& inputs, const ScanOptions& options,
                                 unsigned jobs, const OnScanned& onScanned) {
    std::vector<ScanOutcome> outcomes(inputs.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next++) < inputs.size();) {
            outcomes[i] = ScanInput(inputs[i], options);
            if (onScanned) onScanned(i, outcomes[i]);
        }
    };
    const unsigned n = static_cast<unsigned>(
        std::min<std::size_t>(std::max(1u, jobs), std::max<std::size_t>(1, inputs.size())));
    // Parallel over inputs; OpenCV's own threads would only contend with ours. One job
    // means one thread: OpenCV's are off then too.
    const int cvThreads = cv::getNumThreads();
    const bool ownThreadsOnly = n > 1 || jobs == 1;
    if (ownThreadsOnly) cv::setNumThreads(1);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
    if (ownThreadsOnly) cv::setNumThreads(cvThreads);
    return outcomes;
}

}  // namespace zenvor::cli
