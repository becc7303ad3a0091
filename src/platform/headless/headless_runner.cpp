#include "platform/headless/headless_runner.h"

#include <cmath>

namespace zenvor {

void HeadlessRunner::frames(int count) {
    for (int i = 0; i < count; ++i) engine_.step(frameSeconds_);
}

bool HeadlessRunner::until(const std::function<bool()>& done, int maxFrames) {
    if (done()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        engine_.step(frameSeconds_);
        if (done()) return true;
    }
    return false;
}

void HeadlessRunner::seconds(double seconds) {
    frames(static_cast<int>(std::ceil(seconds / frameSeconds_ - 1e-9)));
}

}  // namespace zenvor
