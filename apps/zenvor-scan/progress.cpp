/*
 * Counts finished inputs and redraws one terminal line in place. Both advance and above hold the
 * mutex when they call draw, which takes no lock itself.
 */
#include "progress.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace zenvor::cli {

Progress::Progress(std::size_t total)
    : total_(total), enabled_(total > 1 && isatty(STDERR_FILENO)) {}

Progress::~Progress() {
    if (enabled_) std::fprintf(stderr, "\r\033[K");
}

void Progress::advance(bool read) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (read) ++read_;
    if (enabled_) draw();
}

void Progress::above(const std::function<void()>& print) {
    std::lock_guard lock(mutex_);
    if (enabled_) std::fprintf(stderr, "\r\033[K");
    // Runs under the lock, so `print` must not call advance or above.
    print();
    if (enabled_) draw();
}

void Progress::draw() {
    std::cout.flush();  // what was printed above comes first
    constexpr int width = 30;
    // With 10 of 40 done, 30 * 10 / 40 gives 7 hashes and 23 blanks. enabled_ requires total_
    // above 1, so the divisor is never zero.
    const int filled = static_cast<int>(width * done_ / total_);
    std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu read %zu", filled,
                 "##############################", width - filled, "", done_, total_, read_);
    std::fflush(stderr);
}

}  // namespace zenvor::cli
