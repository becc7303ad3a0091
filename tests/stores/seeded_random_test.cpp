/*
 * Checks that equal clock readings repeat the same draws, that a reading one nanosecond later does
 * not, and that uniform includes both ends of its range and throws when they are reversed.
 */
#include "platform/stores/seeded_random.h"

#include <gtest/gtest.h>

#include "platform/fakes/fixed_clock.h"

namespace zenvor {
namespace {

TEST(SeededRandom, TheSameClockReadingGivesTheSameDraws) {
    FixedClock at(std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)));
    SeededRandom a(at), b(at);
    FixedClock later(at.time + std::chrono::nanoseconds(1));
    SeededRandom c(later);
    // One differing draw out of eight is enough, as two seeds may agree on some by chance.
    bool differs = false;
    for (int i = 0; i < 8; ++i) {
        const auto va = a.uniform(0, 999'999'999);
        EXPECT_EQ(va, b.uniform(0, 999'999'999));
        differs |= va != c.uniform(0, 999'999'999);
    }
    EXPECT_TRUE(differs) << "the seed takes the clock's finest unit";
}

TEST(SeededRandom, DrawsStayWithinBothEndsAndReachThem) {
    SeededRandom r(std::uint64_t{7});
    bool sawLo = false, sawHi = false;
    // The fixed seed makes the outcome repeat from run to run; with five possible values, 2000
    // draws are ample to meet both ends.
    for (int i = 0; i < 2000; ++i) {
        const auto v = r.uniform(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        sawLo |= v == -2;
        sawHi |= v == 2;
    }
    EXPECT_TRUE(sawLo && sawHi);
    EXPECT_EQ(r.uniform(5, 5), 5);
    EXPECT_THROW(r.uniform(3, 2), std::invalid_argument);
}

}  // namespace
}  // namespace zenvor
