#pragma once
// The real wall clock.
#include "platform/clock.h"

namespace zenvor {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace zenvor
