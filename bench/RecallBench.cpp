// Cost of layout recall on a busy simulated desktop: 300 windows of 30 applications over a
// built-in panel and an external display. The periodic tick runs every few seconds for as
// long as Gridmere runs, so its unchanged case must stay cheap: one window-list read and a
// digest, no accessibility call, no placements and no file write. Accessibility calls and file
// writes are counted besides the time, since on a real system the calls are round trips to other
// processes.
//
// The tick is private to the service; it is driven here the way the product drives it, by
// its repeating timer on the (virtual) run loop. BM_RunLoopTurn measures what the loop
// itself adds to each tick.
#include "InstantApp.hpp"
#include "accessibility/WindowAccessor.hpp"
#include "display/TopologyRecallService.hpp"
#include "sim/Desktop.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace gridmere::sim {
namespace {

constexpr int applications = 30;
constexpr int windowsPerApplication = 10;
constexpr double tickInterval = TopologyRecallService::defaultAutoCaptureInterval;

struct BusyDesktop {
    std::filesystem::path root;
    std::unique_ptr<Desktop> desktop;
    std::shared_ptr<ProfileStore> store;
    std::shared_ptr<DisplayTopologyMonitor> monitor;
    std::shared_ptr<TopologyRecallService> service;
    std::uint32_t someWindow = 0;

    BusyDesktop()
        : root(std::filesystem::temp_directory_path() /
               ("gridmere-recall-bench-" + std::to_string(::getpid()))),
          desktop(std::make_unique<Desktop>(root)) {
        World& world = desktop->world();
        auto panel = World::makeDisplay("Panel", {0, 0, 1512, 982});
        panel.builtin = true;
        world.attachDisplay(panel);
        world.attachDisplay(World::makeDisplay("Studio", {1512, 0, 2560, 1440}));
        for (int a = 0; a < applications; ++a) {
            const auto pid = world.launchApp(instantApp("App " + std::to_string(a)));
            // A third of the applications on the panel, the rest on the external display.
            const double left = a % 3 == 0 ? 0 : 1512;
            for (int w = 0; w < windowsPerApplication; ++w) {
                const Rect frame{left + 13.0 * a + 9.0 * w, 40.0 + 11.0 * a + 17.0 * w, 900, 600};
                someWindow = world.openWindow(
                    World::makeWindow(pid, "Document " + std::to_string(w), frame));
            }
        }
        Platform& platform = desktop->platform();
        store = std::make_shared<ProfileStore>(platform);
        monitor = std::make_shared<DisplayTopologyMonitor>(platform, 1.5);
        service = std::make_shared<TopologyRecallService>(
            platform, std::make_shared<WindowAccessor>(platform), store, monitor);
    }
    ~BusyDesktop() {
        // The monitor unregisters from the simulated displays as it goes: before them.
        service.reset();
        monitor.reset();
        store.reset();
        desktop.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Started, with the first tick (which always captures) behind it.
    void startAndSettle() {
        service->start();
        desktop->runLoop().runFor(tickInterval);
    }
    std::uint64_t accessibilityCalls() { return desktop->counter().total("Accessibility."); }
    std::uint64_t writes() { return desktop->fileSystem().writeCount(store->url()); }
    std::size_t placements() {
        return store->profile(service->currentSignature().id)->placements.size();
    }
};

void report(benchmark::State& state, BusyDesktop& scene, std::uint64_t callsBefore,
            std::uint64_t writesBefore) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ax_calls"] =
        static_cast<double>(scene.accessibilityCalls() - callsBefore) / iterations;
    state.counters["writes"] = static_cast<double>(scene.writes() - writesBefore) / iterations;
    state.counters["placements"] = static_cast<double>(scene.placements());
}

// The common case: nothing changed since the last tick.
void BM_IdleTickUnchanged(benchmark::State& state) {
    BusyDesktop scene;
    scene.startAndSettle();
    const auto callsBefore = scene.accessibilityCalls();
    const auto writesBefore = scene.writes();
    for (auto _ : state)
        scene.desktop->runLoop().runFor(tickInterval);
    report(state, scene, callsBefore, writesBefore);
}
BENCHMARK(BM_IdleTickUnchanged)->Unit(benchmark::kMicrosecond);

// One window moved by one point before each tick: the tick captures and writes the file.
void BM_IdleTickAfterOnePointMove(benchmark::State& state) {
    BusyDesktop scene;
    scene.startAndSettle();
    World& world = scene.desktop->world();
    const auto callsBefore = scene.accessibilityCalls();
    const auto writesBefore = scene.writes();
    double step = 1;
    for (auto _ : state) {
        Rect frame = world.findWindow(scene.someWindow)->frame;
        frame.x += step;
        step = -step;
        world.moveWindow(scene.someWindow, frame);
        scene.desktop->runLoop().runFor(tickInterval);
    }
    report(state, scene, callsBefore, writesBefore);
}
BENCHMARK(BM_IdleTickAfterOnePointMove)->Unit(benchmark::kMicrosecond);

// The capture itself, as at an announcement or from the menu: enumeration, 300 placements
// merged into a profile of 300, and the file written.
void BM_CaptureCurrent(benchmark::State& state) {
    BusyDesktop scene;
    scene.service->captureCurrent();
    const auto callsBefore = scene.accessibilityCalls();
    const auto writesBefore = scene.writes();
    for (auto _ : state)
        scene.service->captureCurrent();
    report(state, scene, callsBefore, writesBefore);
}
BENCHMARK(BM_CaptureCurrent)->Unit(benchmark::kMicrosecond);

// What the virtual run loop adds to a tick: one turn firing a timer that does nothing.
void BM_RunLoopTurn(benchmark::State& state) {
    BusyDesktop scene;
    SimRunLoop& loop = scene.desktop->runLoop();
    const auto timer = loop.scheduleTimer(tickInterval, true, RunLoopMode::defaultMode, [] {});
    for (auto _ : state)
        loop.runFor(tickInterval);
}
BENCHMARK(BM_RunLoopTurn)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace gridmere::sim

BENCHMARK_MAIN();
