#include "picture_budget.h"

#include <condition_variable>
#include <mutex>

namespace zenvor::cli {
namespace {

// The machine's memory is shared by every thread of the process: so is its budget.
struct Budget {
    std::mutex mutex;
    std::condition_variable freed;
    double taken = 0;
};

Budget& budget() {
    static Budget b;
    return b;
}

thread_local double heldHere = 0;
thread_local bool readingHere = false;  // within a ReadingOneInput: only there is taking counted

}  // namespace

void TakePixels(double pixels) {
    if (!readingHere || !(pixels > 0)) return;
    Budget& b = budget();
    std::unique_lock lock(b.mutex);
    if (heldHere == 0)
        b.freed.wait(lock, [&] { return b.taken == 0 || b.taken + pixels <= kPixelsInFlight; });
    b.taken += pixels;
    heldHere += pixels;
}

ReadingOneInput::ReadingOneInput() { readingHere = true; }

ReadingOneInput::~ReadingOneInput() {
    readingHere = false;
    if (heldHere == 0) return;
    Budget& b = budget();
    {
        std::lock_guard lock(b.mutex);
        b.taken -= heldHere;
        if (b.taken < 1) b.taken = 0;  // sums of doubles: no crumbs left behind
        heldHere = 0;
    }
    b.freed.notify_all();
}

double PixelsTaken() {
    std::lock_guard lock(budget().mutex);
    return budget().taken;
}

}  // namespace zenvor::cli
