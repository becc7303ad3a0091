/*
 * Checks how an installation's identifier is made and kept. GetUniqueID() builds a candidate of
 * three hexadecimal groups, one from the clock and two from random draws, and stores it under
 * "ID4" if nothing is there yet; afterwards it returns the stored one. A fixed clock, scripted
 * random numbers and in-memory preferences make the result exact, and the order of the scripted
 * numbers is the order of the last two groups.
 */
#include "state/unique_id.h"

#include <gtest/gtest.h>

#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"

namespace zenvor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

system_clock::time_point unixTime(std::int64_t s) { return system_clock::time_point(seconds(s)); }

constexpr std::int64_t kEightHours = 8 * 3600;

TEST(GetUniqueID, FirstCallStoresAndFlushesTheCandidate) {
    MemoryPreferences prefs;
    MemoryLog log;
    // The eight hours cancel the offset that the first group counts from, so the remaining seconds
    // appear unchanged as 6655A1B2.
    FixedClock clock(unixTime(kEightHours + 0x6655A1B2));
    ScriptedRandom random{0x1F3C5D7, 0x2A4B6C8};

    EXPECT_EQ(GetUniqueID(prefs, clock, random, log), "6655A1B2-1F3C5D7-2A4B6C8");
    EXPECT_EQ(prefs.values.at("ID4"), "6655A1B2-1F3C5D7-2A4B6C8");
    EXPECT_EQ(prefs.flushes, 1);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].text, "Generated Unique ID: 6655A1B2-1F3C5D7-2A4B6C8");
    EXPECT_EQ(log.lines[1].text, "my unique id :6655A1B2-1F3C5D7-2A4B6C8");
}

TEST(GetUniqueID, LaterCallsReturnTheFirstIdentifierButStillDrawACandidate) {
    MemoryPreferences prefs;
    MemoryLog log;
    FixedClock clock(unixTime(kEightHours + 100));
    // Two numbers for each call: the first identifier ends in 1-2. The second call, at 105 seconds
    // (0x69), drafts 69-3B9AC9FF-0, logs it and drops it in favour of the stored one.
    ScriptedRandom random{1, 2, 999'999'999, 0};
    const std::string first = GetUniqueID(prefs, clock, random, log);
    clock.time += seconds(5);
    // Clearing the log makes the indexes below count the second call's lines only.
    log.lines.clear();

    EXPECT_EQ(GetUniqueID(prefs, clock, random, log), first);
    EXPECT_TRUE(random.values.empty()) << "both calls draw two numbers";
    EXPECT_EQ(prefs.flushes, 1) << "only the first write is flushed";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].text, "Generated Unique ID: 69-3B9AC9FF-0");
    EXPECT_EQ(log.lines[1].text, "my unique id :" + first);
}

// The first group: seconds since 08:00 UTC on 1970-01-01, rounded half to even to a
// 32-bit value written as its two's complement.
TEST(GetUniqueID, SecondsGroupTable) {
    struct Row {
        const char* name;
        system_clock::time_point at;
        const char* hex;
    };
    // Worked example: the Unix epoch lies 28800 seconds before the start, and -28800 as a 32-bit
    // two's complement is FFFF8F80. Negative values thus carry no minus sign that could be
    // mistaken for a separator.
    const Row rows[] = {
        {"at the start itself", unixTime(kEightHours), "0"},
        {"one second later", unixTime(kEightHours + 1), "1"},
        {"half a second rounds to even 0", unixTime(kEightHours) + milliseconds(500), "0"},
        {"one and a half rounds to even 2", unixTime(kEightHours + 1) + milliseconds(500), "2"},
        {"2.5 rounds to even 2", unixTime(kEightHours + 2) + milliseconds(500), "2"},
        {"just past half rounds up", unixTime(kEightHours) + milliseconds(501), "1"},
        {"the Unix epoch is eight hours before", unixTime(0), "FFFF8F80"},
        {"one second before the start", unixTime(kEightHours - 1), "FFFFFFFF"},
        {"-0.5 rounds to even 0", unixTime(kEightHours) - milliseconds(500), "0"},
        {"-1.5 rounds to even -2", unixTime(kEightHours - 1) - milliseconds(500), "FFFFFFFE"},
        {"largest 32-bit value", unixTime(kEightHours + 2147483647), "7FFFFFFF"},
        {"past the 32-bit range wraps", unixTime(kEightHours + 2147483648LL), "80000000"},
    };
    for (const Row& row : rows) {
        // The preferences must be new for each row; otherwise the identifier stored by the first
        // row would be returned for the rest.
        MemoryPreferences prefs;
        MemoryLog log;
        FixedClock clock(row.at);
        // Gives -A-FF: upper case, with no leading zeros.
        ScriptedRandom random{10, 255};
        EXPECT_EQ(GetUniqueID(prefs, clock, random, log), std::string(row.hex) + "-A-FF") << row.name;
    }
}

TEST(GetUniqueID, SameSecondOnTwoInstallationsSharesOnlyTheFirstGroup) {
    FixedClock clock(unixTime(1'700'000'000));
    MemoryLog log;
    // Separate preferences stand for two installations; with a shared one the second call would
    // return the first identifier.
    MemoryPreferences a, b;
    ScriptedRandom ra{11, 12}, rb{13, 14};
    const std::string idA = GetUniqueID(a, clock, ra, log), idB = GetUniqueID(b, clock, rb, log);
    EXPECT_EQ(idA.substr(0, idA.find('-')), idB.substr(0, idB.find('-')));
    EXPECT_NE(idA, idB);
}

}  // namespace
}  // namespace zenvor
