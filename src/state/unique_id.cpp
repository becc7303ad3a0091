/*
 * Builds and keeps the device identifier. GetUniqueID reads the clock and draws both random
 * numbers before it looks at the store, so each call makes and logs a candidate, but only a call
 * that finds nothing stored keeps it.
 */
#include "state/unique_id.h"

#include <charconv>
#include <cctype>
#include <cmath>

#include "state/preference_keys.h"

namespace zenvor {

std::int32_t uniqueIdSeconds(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto start = system_clock::time_point(hours(8));
    const double seconds = duration<double>(now - start).count();
    // nearbyint rounds halves to even in the default rounding mode.
    const auto whole = static_cast<std::int64_t>(std::nearbyint(seconds));
    // Going through uint32_t keeps the low 32 bits: 2147483648 seconds becomes -2147483648, which
    // upperHex writes as 80000000.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

std::string upperHex(std::int32_t value) {
    // A 32-bit value needs at most eight hexadecimal digits, so the buffer always suffices and ec
    // goes unchecked.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(value), 16);
    std::string text(buffer, end);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string GetUniqueID(Preferences& preferences, const Clock& clock, Random& random, Log& log) {
    const std::int32_t seconds = uniqueIdSeconds(clock.now());
    const auto first = static_cast<std::int32_t>(random.uniform(0, 999'999'999));
    const auto second = static_cast<std::int32_t>(random.uniform(0, 999'999'999));
    const std::string candidate = upperHex(seconds) + "-" + upperHex(first) + "-" + upperHex(second);
    log.info("Generated Unique ID: " + candidate);

    std::string result;
    if (auto kept = preferences.get(prefkey::ID4)) {
        result = *kept;
    } else {
        preferences.set(prefkey::ID4, candidate);
        preferences.flush();
        result = candidate;
    }
    log.info("my unique id :" + result);
    return result;
}

}  // namespace zenvor
