// Idle cost of the desktop shell: the share of one core the process uses while a
// screen shows nothing moving, with the shell painting only what changed against
// the same shell painting after every frame (the old way), in one run, as a ratio.
// Two still screens: the province list, and the scanning screen without a camera.
// The window runs on Qt's offscreen platform, so the figures are our own stepping
// and painting, without a compositor.
#include <ctime>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/real_platform.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/desktop_shell.h"
#include "platform/fakes/fixed_clock.h"
#include "platform/fakes/memory_log.h"
#include "platform/fakes/memory_preferences.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace {

using namespace zenvor;
namespace fs = std::filesystem;

constexpr int kSettleMs = 500;   // the first paints and the list filling, not measured
constexpr int kMeasureMs = 3000;

QApplication& App() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_idle";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of a core (in %) used while `scene` stands still in a running shell.
double IdleCorePercent(const std::string& scene, bool repaintEveryFrame, std::uint64_t* repaints) {
    App();
    MemoryLog log;
    MemoryPreferences preferences;
    FixedClock clock;
    ScriptedRandom random{};
    desktop::DesktopDevice device(log);
    const fs::path data = fs::temp_directory_path() / ("zenvor-bench-idle-" + std::to_string(::getpid()));
    fs::create_directories(data);
    ResetMyData(Settings{});
    Services services{log, clock, random, preferences, device, nullptr, nullptr, {}, Assets(), data,
                      nullptr, {}, nullptr};
    SceneRegistry registry;
    app::RegisterAllScenes(registry, nullptr);
    desktop::ShellOptions options;
    options.firstScene = scene;
    options.repaintEveryFrame = repaintEveryFrame;
    desktop::DesktopShell shell(services, device, std::move(registry), options);
    shell.start();
    RunEventLoopFor(kSettleMs);
    const std::uint64_t paintedBefore = shell.view().repaints();
    const double cpu0 = ProcessSeconds(), wall0 = WallSeconds();
    RunEventLoopFor(kMeasureMs);
    const double cpu = ProcessSeconds() - cpu0, wall = WallSeconds() - wall0;
    *repaints = shell.view().repaints() - paintedBefore;
    shell.finish(desktop::kShellOk);
    fs::remove_all(data);
    return 100 * cpu / wall;
}

void Idle(benchmark::State& state, const std::string& scene) {
    double changed = 0, everyFrame = 0;
    std::uint64_t paintsChanged = 0, paintsEveryFrame = 0;
    for (auto _ : state) {
        everyFrame = IdleCorePercent(scene, true, &paintsEveryFrame);
        changed = IdleCorePercent(scene, false, &paintsChanged);
    }
    state.counters["core_pct"] = changed;
    state.counters["core_pct_every_frame"] = everyFrame;
    state.counters["ratio"] = everyFrame > 0 ? changed / everyFrame : 0;
    state.counters["paints"] = static_cast<double>(paintsChanged);
    state.counters["paints_every_frame"] = static_cast<double>(paintsEveryFrame);
}

void BM_IdleProvinceList(benchmark::State& state) { Idle(state, "iller"); }
void BM_IdleScanningScreenWithoutCamera(benchmark::State& state) { Idle(state, "optik_oku"); }

BENCHMARK(BM_IdleProvinceList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleScanningScreenWithoutCamera)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
