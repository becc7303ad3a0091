// zenvor-scan over a folder of phone photos: one core against every core, in one run.
// The speed-up counter says how well the folder scan uses the cores it is given.
#include <chrono>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "inputs.h"
#include "scan/reader/layout.h"
#include "scan_all.h"

namespace fs = std::filesystem;
using namespace zenvor;

namespace {

constexpr int kPhotos = 48;

// A folder of simulated photos, written once for the whole run.
const std::vector<cli::Input>& Folder() {
    static const std::vector<cli::Input> inputs = [] {
        const fs::path dir = fs::temp_directory_path() / ("zenvor-bench-folder-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const auto geometry = form::FormGeometryFor(form::Paper::A4);
        const auto settings = *form::PhotoSettingsForLevel("normal");
        std::mt19937_64 rng(7);
        for (int i = 0; i < kPhotos; ++i) {
            const auto& layout = scan::kLayouts[i % 3];
            auto frames = form::SimulateHandHeld(geometry, form::RandomForm(layout, rng), settings, 1, i);
            cv::Mat bgr;
            cv::cvtColor(frames[0].rgba, bgr, cv::COLOR_RGBA2BGR);
            cv::imwrite((dir / ("photo_" + std::to_string(1000 + i) + ".jpg")).string(), bgr);
        }
        auto expanded = cli::ExpandInputs({dir.string()});
        static const struct Cleanup {
            fs::path dir;
            ~Cleanup() { fs::remove_all(dir); }
        } cleanup{dir};
        return expanded.inputs;
    }();
    return inputs;
}

double SecondsFor(unsigned jobs, cli::ScanOptions options) {
    // One job on one core: OpenCV's own threads stay out of the baseline.
    const int cvThreads = cv::getNumThreads();
    if (jobs == 1) cv::setNumThreads(1);
    const auto start = std::chrono::steady_clock::now();
    auto outcomes = cli::ScanAll(Folder(), options, jobs);
    benchmark::DoNotOptimize(outcomes.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cv::setNumThreads(cvThreads);
    return seconds;
}

void BM_ScanFolder(benchmark::State& state) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    cli::ScanOptions options;
    options.read.key = std::string(40, 'A');
    Folder();  // written before the clock starts
    double one = 0, all = 0;
    for (auto _ : state) {
        all += SecondsFor(cores, options);
        one += SecondsFor(1, options);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["photos"] = kPhotos;
    state.counters["cores"] = cores;
    state.counters["one_core_ms_per_photo"] = one / n / kPhotos * 1000;
    state.counters["all_cores_ms_per_photo"] = all / n / kPhotos * 1000;
    state.counters["speedup"] = one / all;
    state.counters["speedup_per_core"] = one / all / cores;
}
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
