// The budget of decoded pixels that threads reading at once share: a thread whose
// picture does not fit waits until another gives its pixels back, a thread alone
// never waits, a thread's further takes never wait, and a take outside an input's
// reading counts nothing.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "picture_budget.h"

namespace zenvor::cli {
namespace {

TEST(PictureBudget, APictureThatDoesNotFitWaitsForTheOneBeforeIt) {
    std::mutex m;
    std::vector<std::string> events;
    const auto note = [&](const std::string& e) {
        std::lock_guard lock(m);
        events.push_back(e);
    };
    std::atomic<bool> firstHolds = false;
    std::thread first([&] {
        const ReadingOneInput reading;
        TakePixels(kPixelsInFlight * 0.8);
        TakePixels(kPixelsInFlight * 0.5);  // decoded again, less reduced: no wait for itself
        firstHolds = true;
        // Time for the second thread to come to its take; it must not pass it yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        note("first done");
    });
    while (!firstHolds) std::this_thread::yield();
    std::thread second([&] {
        const ReadingOneInput reading;
        TakePixels(kPixelsInFlight * 0.3);
        note("second took");
    });
    first.join();
    second.join();
    EXPECT_EQ(events, (std::vector<std::string>{"first done", "second took"}));
    EXPECT_EQ(PixelsTaken(), 0);
}

TEST(PictureBudget, AThreadAloneTakesAPictureLargerThanTheBudget) {
    {
        const ReadingOneInput reading;
        TakePixels(kPixelsInFlight * 3);
        EXPECT_EQ(PixelsTaken(), kPixelsInFlight * 3);
    }
    EXPECT_EQ(PixelsTaken(), 0);
}

TEST(PictureBudget, SmallPicturesAreReadSideBySide) {
    std::atomic<int> holding = 0, most = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            const ReadingOneInput reading;
            TakePixels(kPixelsInFlight / 8);
            most = std::max(most.load(), ++holding);
            while (most < 4 && holding > 0) std::this_thread::yield();  // until all four hold
            --holding;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most, 4);
    EXPECT_EQ(PixelsTaken(), 0);
}

TEST(PictureBudget, ADecoderCalledOnItsOwnTakesNothing) {
    TakePixels(kPixelsInFlight * 2);
    EXPECT_EQ(PixelsTaken(), 0);
}

}  // namespace
}  // namespace zenvor::cli
