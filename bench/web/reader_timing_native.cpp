// The native half of the browser benchmark: milliseconds per ReadSheet on each 720p
// frame of the fixture, on one thread (the page has one), as JSON on standard output.
//   reader_timing_native FIXTURE_DIR [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>

#include "frame_cases.h"
#include "scan/reader/read_sheet.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reader_timing_native FIXTURE_DIR [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    cv::setNumThreads(1);
    const auto cases = zenvor::web_bench::LoadFrameCases(argv[1], 1280, 720);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& c : cases) {
        zenvor::scan::ReadOptions options;
        options.key = std::string(static_cast<std::size_t>(c.questions), 'A');
        std::vector<double> ms;
        bool read = false;
        for (int r = 0; r < rounds + 2; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            read = zenvor::scan::ReadSheet(c.rgba, options).read;
            const auto t1 = std::chrono::steady_clock::now();
            if (r >= 2) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());  // 2 warm-ups
        }
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        out.push_back({{"name", c.name}, {"ms", ms[ms.size() / 2]}, {"read", read}});
    }
    std::printf("%s\n", out.dump().c_str());
    return cases.empty() ? 1 : 0;
}
