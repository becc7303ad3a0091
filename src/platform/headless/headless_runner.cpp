/*
 * Drives the engine by a fixed time step, for a number of frames or until a condition holds.
 */
#include "platform/headless/headless_runner.h"

#include <cmath>
#include <thread>

namespace zenvor {

void HeadlessRunner::frames(int count) {
    for (int i = 0; i < count; ++i) engine_.step(frameSeconds_);
}

bool HeadlessRunner::until(const std::function<bool()>& done, int maxFrames) {
    // A condition that already holds costs no frame.
    if (done()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        engine_.step(frameSeconds_);
        if (done()) return true;
    }
    return false;
}

bool HeadlessRunner::untilInRealTime(const std::function<bool()>& done,
                                     std::chrono::milliseconds limit,
                                     std::chrono::milliseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so success on a late last step still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        engine_.step(frameSeconds_);
    }
    return true;
}

void HeadlessRunner::seconds(double seconds) {
    // Partial frames round up, so 2.5 gives 3; the small subtraction keeps 3.0000000000000004 from
    // becoming 4.
    frames(static_cast<int>(std::ceil(seconds / frameSeconds_ - 1e-9)));
}

}  // namespace zenvor
