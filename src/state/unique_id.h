#pragma once
// The device identifier: generated once per installation and kept in "ID4".
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace zenvor {

// Returns the identifier stored under "ID4"; on the first call of an installation it
// stores (and flushes) a new one: seconds since 1970-01-01 08:00:00 UTC, then two
// random numbers in 0..999999999, each in upper-case hexadecimal, joined by "-".
std::string GetUniqueID(Preferences& preferences, const Clock& clock, Random& random, Log& log);

// The first group: seconds from 1970-01-01 08:00:00 UTC, rounded half to even to a
// 32-bit integer (times past the 32-bit range wrap around, two's complement).
std::int32_t uniqueIdSeconds(std::chrono::system_clock::time_point now);

// Upper-case hexadecimal without leading zeros; a negative value is written as its
// 32-bit two's complement (-1 is "FFFFFFFF").
std::string upperHex(std::int32_t value);

}  // namespace zenvor
