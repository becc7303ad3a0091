#pragma once
// Decoded pixels in flight across the threads that read inputs at once. While it is
// read a picture takes some 20 bytes a pixel (the picture, its grey and binarised
// copies, the warps, the ladder's rescaled tries): 3.7 GB for one of 189 megapixels,
// so fifteen threads each on such a picture (a folder of fifteen 200 KB files) would
// want more memory than the machine has. A thread about to decode a picture first
// takes its pixels from this budget, and waits while other threads hold too much of
// it; a thread that holds none never waits for a picture alone, so every picture the
// size limit admits is read, one at a time at worst.
#include <cstddef>

namespace zenvor::cli {

// About 5 GB while read: one picture at the size limit beside small ones, or seven
// 35-megapixel A4 scans at once.
inline constexpr double kPixelsInFlight = 250e6;

// Takes `pixels` for the input this thread reads. The first take of an input waits
// while others hold the budget; later ones (a picture decoded again less reduced)
// take without waiting, so no two threads ever wait on each other. Outside a
// ReadingOneInput (a decoder called on its own) nothing is taken.
void TakePixels(double pixels);

// Where a thread reads one input: what it took is given back when the input's reading
// ends, this scope's end.
class ReadingOneInput {
public:
    ReadingOneInput();
    ~ReadingOneInput();
    ReadingOneInput(const ReadingOneInput&) = delete;
    ReadingOneInput& operator=(const ReadingOneInput&) = delete;
};

// The pixels all threads hold now (for tests).
double PixelsTaken();

}  // namespace zenvor::cli
