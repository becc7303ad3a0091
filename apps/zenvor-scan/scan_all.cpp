#include "scan_all.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <opencv2/core/utility.hpp>

namespace zenvor::cli {
namespace {

// Outcomes that finished ahead of an earlier input wait here; whichever thread finds
// the next one in order hands on every outcome that is then due, outside the lock.
class InOrder {
public:
    InOrder(std::size_t count, const ScanAllCalls& calls) : waiting_(count), calls_(calls) {}

    void finished(std::size_t index, ScanOutcome&& outcome) {
        std::unique_lock lock(mutex_);
        waiting_[index] = std::move(outcome);
        if (handing_) return;  // the thread handing on will come to it
        handing_ = true;
        while (next_ < waiting_.size() && waiting_[next_]) {
            ScanOutcome due = std::move(*waiting_[next_]);
            waiting_[next_].reset();
            const std::size_t at = next_++;
            lock.unlock();
            if (calls_.ready) calls_.ready(at, std::move(due));
            lock.lock();
        }
        handing_ = false;
    }

private:
    std::mutex mutex_;
    std::vector<std::optional<ScanOutcome>> waiting_;
    std::size_t next_ = 0;
    bool handing_ = false;
    const ScanAllCalls& calls_;
};

}  // namespace

void ScanAll(const std::vector<Input>& inputs, const ScanOptions& options, unsigned jobs,
             const ScanAllCalls& calls) {
    InOrder order(inputs.size(), calls);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        scan::ReadBuffers buffers;  // this thread's, kept from input to input
        ScanOptions mine = options;
        mine.read.buffers = &buffers;
        for (std::size_t i; (i = next++) < inputs.size();) {
            ScanOutcome outcome = ScanInput(inputs[i], mine);
            if (calls.scanned) calls.scanned(i, outcome);
            order.finished(i, std::move(outcome));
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
}

std::vector<ScanOutcome> ScanAll(const std::vector<Input>& inputs, const ScanOptions& options,
                                 unsigned jobs) {
    std::vector<ScanOutcome> outcomes(inputs.size());
    ScanAll(inputs, options, jobs,
            {{}, [&](std::size_t i, ScanOutcome&& o) { outcomes[i] = std::move(o); }});
    return outcomes;
}

}  // namespace zenvor::cli
