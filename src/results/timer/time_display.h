#pragma once
// The timer's elapsed time as a span of hours, minutes and seconds, and its text.
#include <cstdint>
#include <string>

namespace zenvor::timer {

// A span of time split into its components; hours are within a day (0..23).
struct TimeSpan {
    std::int64_t days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};

// The span of `seconds` (not negative), rounded to the millisecond.
TimeSpan SpanOfSeconds(double seconds);

// "HH:MM:SS", each at least two digits; whole days are not shown.
std::string DisplayText(const TimeSpan& t);

}  // namespace zenvor::timer
