// zenvor-scan over a 200-page PDF of mixed layouts, as a document feeder delivers a
// class's sheets: pages a second on one core and on every core, against the floor of
// only rendering each page at the same pixel size, in one run. The ratio counters
// (scan over floor) say how much of a page's time the reading adds to its rendering.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <unistd.h>

#include "decode.h"
#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/render.h"
#include "inputs.h"
#include "scan_all.h"

namespace fs = std::filesystem;
using namespace zenvor;

namespace {

constexpr int kPages = 200;

// The PDF, written once for the whole run, as its pages.
const std::vector<cli::Input>& Pages() {
    static const std::vector<cli::Input> pages = [] {
        const fs::path dir = fs::temp_directory_path() / ("zenvor-bench-pdf-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::mt19937_64 random(5);
        std::vector<form::FilledForm> forms;
        for (int i = 0; i < kPages; ++i) forms.push_back(form::RandomForm(scan::kLayouts[i % 3], random));
        const fs::path pdf = dir / "class.pdf";
        form::WriteFormsPdf(pdf.string(), form::FormGeometryFor(form::Paper::A4), forms);
        auto expanded = cli::ExpandInputs({pdf.string()});
        static const struct Cleanup {
            fs::path dir;
            ~Cleanup() { fs::remove_all(dir); }
        } cleanup{dir};
        return expanded.inputs;
    }();
    return pages;
}

// Seconds for `work`, OpenCV's own threads kept out (the work brings its own).
double Timed(const std::function<void()>& work) {
    const int cvThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cv::setNumThreads(cvThreads);
    return s;
}

// The floor: each page rendered, nothing read.
void Floor(unsigned jobs) {
    const auto& pages = Pages();
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < pages.size();) {
            const cli::Decoded page = cli::DecodeStill(pages[i]);
            benchmark::DoNotOptimize(page.rgba.data);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
}

void Scan(unsigned jobs) {
    cli::ScanOptions options;
    options.read.readAllWithoutKey = true;
    auto outcomes = cli::ScanAll(Pages(), options, jobs);
    benchmark::DoNotOptimize(outcomes.data());
}

void BM_ScanPdf(benchmark::State& state) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    Pages();  // written before the clock starts
    double scanOne = 0, scanAll = 0, floorOne = 0, floorAll = 0;
    for (auto _ : state) {
        scanAll += Timed([&] { Scan(cores); });
        floorAll += Timed([&] { Floor(cores); });
        scanOne += Timed([] { Scan(1); });
        floorOne += Timed([] { Floor(1); });
    }
    const double pages = kPages * static_cast<double>(state.iterations());
    state.counters["pages"] = kPages;
    state.counters["cores"] = cores;
    state.counters["scan_pages_per_s_one_core"] = pages / scanOne;
    state.counters["scan_pages_per_s_all_cores"] = pages / scanAll;
    state.counters["floor_pages_per_s_one_core"] = pages / floorOne;
    state.counters["floor_pages_per_s_all_cores"] = pages / floorAll;
    state.counters["scan_over_floor_one_core"] = scanOne / floorOne;
    state.counters["scan_over_floor_all_cores"] = scanAll / floorAll;
    state.counters["speedup"] = scanOne / scanAll;
}
BENCHMARK(BM_ScanPdf)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
