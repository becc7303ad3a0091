// The browser half of the browser benchmark: the same ReadSheet, compiled to wasm,
// timed by the page (reader.html) on frames it copies into this module's memory.
#include <algorithm>
#include <string>
#include <vector>

#include <emscripten.h>

#include "scan/reader/read_sheet.h"

extern "C" {

// Milliseconds of the median of `rounds` reads (after two warm-ups) of the RGBA frame
// at `rgba`; negative when the frame is not read, so the page can tell.
EMSCRIPTEN_KEEPALIVE double zenvor_bench_read(unsigned char* rgba, int width, int height, int questions,
                                              int rounds) {
    const cv::Mat frame(height, width, CV_8UC4, rgba);
    zenvor::scan::ReadOptions options;
    options.key = std::string(static_cast<std::size_t>(questions), 'A');
    std::vector<double> ms;
    bool read = false;
    for (int r = 0; r < rounds + 2; ++r) {
        const double t0 = emscripten_get_now();
        read = zenvor::scan::ReadSheet(frame, options).read;
        const double t1 = emscripten_get_now();
        if (r >= 2) ms.push_back(t1 - t0);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return read ? ms[ms.size() / 2] : -ms[ms.size() / 2];
}

}  // extern "C"
