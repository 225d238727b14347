// Cost of listing windows and of a snap on a busy simulated desktop: 50 applications with
// 10 windows each. Besides time, the accessibility calls are counted, since on a real
// system each one is a round trip to another process and dominates the cost.
#include "InstantApp.hpp"
#include "accessibility/WindowAccessor.hpp"
#include "app/AppCoordinator.hpp"
#include "sim/Desktop.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace gridmere::sim {
namespace {

constexpr int applications = 50;
constexpr int windowsPerApplication = 10;

struct BusyDesktop {
    std::unique_ptr<Desktop> desktop;
    std::shared_ptr<AppCoordinator> coordinator;
    std::uint32_t frontmost = 0;

    BusyDesktop()
        : desktop(std::make_unique<Desktop>(std::filesystem::temp_directory_path() /
                                            "gridmere-bench")) {
        World& world = desktop->world();
        world.attachDisplay(World::makeDisplay("Studio", {0, 0, 2560, 1440}));
        // A user who allowed Screen Recording: the records carry names.
        world.grantAtLaunch(Permission::screenRecording);
        for (int a = 0; a < applications; ++a) {
            const auto pid = world.launchApp(instantApp("App " + std::to_string(a)));
            for (int w = 0; w < windowsPerApplication; ++w) {
                // Cascaded, so that every window has a frame of its own.
                const Rect frame{20.0 * w + 7.0 * a, 40.0 + 18.0 * w + 5.0 * a, 900, 700};
                frontmost = world.openWindow(
                    World::makeWindow(pid, "Document " + std::to_string(w), frame));
            }
        }
        coordinator = AppCoordinator::create(desktop->platform());
    }

    AXElement frontmostElement() {
        return SimAccessibility::windowElement(*desktop->world().findWindow(frontmost));
    }
    std::uint64_t accessibilityCalls() { return desktop->counter().total("Accessibility."); }
};

void BM_AllWindows(benchmark::State& state) {
    BusyDesktop scene;
    WindowAccessor& accessor = scene.coordinator->accessor();
    std::size_t listed = 0;
    const auto callsBefore = scene.accessibilityCalls();
    for (auto _ : state) {
        auto windows = accessor.allWindows();
        listed = windows.size();
        benchmark::DoNotOptimize(windows);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double calls = static_cast<double>(scene.accessibilityCalls() - callsBefore);
    state.counters["windows"] = static_cast<double>(listed);
    state.counters["ax_calls_per_window"] = calls / (iterations * static_cast<double>(listed));
    state.counters["time_per_window"] =
        benchmark::Counter(iterations * static_cast<double>(listed),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllWindows)->Unit(benchmark::kMicrosecond);

// One application with many windows, the case where pairing list records with
// accessibility windows once took time growing with the square of the count. Second
// argument 0: the records carry no window names (no Screen Recording permission), so
// records can be told apart by frame only.
void BM_AllWindowsOneApplication(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool named = state.range(1) != 0;
    Desktop desktop(std::filesystem::temp_directory_path() / "gridmere-bench");
    World& world = desktop.world();
    world.attachDisplay(World::makeDisplay("Studio", {0, 0, 2560, 1440}));
    const auto pid = world.launchApp(instantApp("Editor"));
    for (int w = 0; w < count; ++w) {
        const Rect frame{10.0 * (w % 100), 40.0 + 10.0 * (w / 100), 900, 700};
        auto window = World::makeWindow(pid, "Document " + std::to_string(w), frame);
        if (!named) {
            window.listNameFollowsTitle = false;
            window.listName.reset();
        }
        world.openWindow(window);
    }
    WindowAccessor accessor(desktop.platform());
    std::size_t listed = 0;
    for (auto _ : state) {
        auto windows = accessor.allWindows();
        listed = windows.size();
        benchmark::DoNotOptimize(windows);
    }
    state.counters["windows"] = static_cast<double>(listed);
    state.counters["time_per_window"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(listed),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllWindowsOneApplication)
    ->ArgsProduct({{250, 1000, 4000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// Snaps the frontmost window back and forth between the halves, so that every snap moves
// it and lists the other 499 windows as Snap Assist's candidates.
void BM_SnapHalves(benchmark::State& state) {
    BusyDesktop scene;
    const SnapLayout& halves = *LayoutCatalog::find("halves");
    const AXElement window = scene.frontmostElement();
    int zone = 0;
    const auto callsBefore = scene.accessibilityCalls();
    for (auto _ : state) {
        scene.coordinator->snap(window, halves, zone);
        zone = 1 - zone;
    }
    state.counters["candidates"] = static_cast<double>(scene.coordinator->snapCandidates().size());
    state.counters["ax_calls_per_snap"] =
        static_cast<double>(scene.accessibilityCalls() - callsBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_SnapHalves)->Unit(benchmark::kMicrosecond);

// The one-zone layout lists nothing: the cost of the move alone.
void BM_SnapFill(benchmark::State& state) {
    BusyDesktop scene;
    const SnapLayout& fill = *LayoutCatalog::find("fill");
    const AXElement window = scene.frontmostElement();
    const auto callsBefore = scene.accessibilityCalls();
    for (auto _ : state)
        scene.coordinator->snap(window, fill, 0);
    state.counters["ax_calls_per_snap"] =
        static_cast<double>(scene.accessibilityCalls() - callsBefore) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_SnapFill)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace gridmere::sim

BENCHMARK_MAIN();
