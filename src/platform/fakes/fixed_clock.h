#pragma once
// A clock and a random source whose values a test sets.
#include <deque>
#include <stdexcept>

#include "platform/clock.h"

namespace zenvor {

class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point t = {}) : time(t) {}
    std::chrono::system_clock::time_point now() const override { return time; }
    std::chrono::system_clock::time_point time;
};

// Returns the queued values in order; throws when it runs dry or a value is out of range.
class ScriptedRandom final : public Random {
public:
    ScriptedRandom(std::initializer_list<std::int64_t> v) : values(v) {}
    std::int64_t uniform(std::int64_t lo, std::int64_t hi) override {
        if (values.empty()) throw std::logic_error("ScriptedRandom: no value left");
        std::int64_t v = values.front();
        values.pop_front();
        if (v < lo || v > hi) throw std::logic_error("ScriptedRandom: value out of range");
        return v;
    }
    std::deque<std::int64_t> values;
};

}  // namespace zenvor
