/*
 * Splits elapsed seconds into clock components and prints them as text, every component cut from
 * one integer count of milliseconds.
 */
#include "results/timer/time_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zenvor::timer {

TimeSpan SpanOfSeconds(double seconds) {
    // Rounding before the split carries over: 59.9996 s becomes 60000 ms and shows 00:01:00.
    const std::int64_t ms = std::llround(std::max(seconds, 0.0) * 1000.0);
    TimeSpan t;
    t.milliseconds = static_cast<int>(ms % 1000);
    t.seconds = static_cast<int>(ms / 1000 % 60);
    t.minutes = static_cast<int>(ms / 60'000 % 60);
    t.hours = static_cast<int>(ms / 3'600'000 % 24);
    t.days = ms / 86'400'000;
    return t;
}

std::string DisplayText(const TimeSpan& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hours, t.minutes, t.seconds);
    return text;
}

}  // namespace zenvor::timer
