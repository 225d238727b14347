// Accessibility queries per processed pointer move of the zoom-button monitor on a busy
// simulated desktop. On a real system each query is a round trip to the application under
// the pointer, so this count, not the time, is what the hover detection costs.
#include "InstantApp.hpp"
#include "accessibility/ZoomButtonMonitor.hpp"
#include "sim/Desktop.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gridmere::sim {
namespace {

constexpr int applications = 40;
constexpr int windowsPerApplication = 5;
// Longer than the throttle interval, so every move is processed; shorter than the dwell,
// so a moving pointer never starts a hover.
constexpr double moveSpacing = 0.05;

struct BusyDesktop {
    std::unique_ptr<Desktop> desktop;
    std::shared_ptr<ZoomButtonMonitor> monitor;
    std::vector<Rect> titleBars;

    BusyDesktop()
        : desktop(std::make_unique<Desktop>(std::filesystem::temp_directory_path() /
                                            "gridmere-zoom-bench")) {
        World& world = desktop->world();
        world.attachDisplay(World::makeDisplay("Studio", {0, 0, 2560, 1440}));
        world.attachDisplay(World::makeDisplay("Side", {2560, 0, 1920, 1080}));
        for (int a = 0; a < applications; ++a) {
            SimApp app = instantApp("App " + std::to_string(a));
            // Every fourth application nests its title-bar buttons and leaves "AXWindow" off
            // them, so its windows are found only by the longer parent walk.
            app.partsLackWindowAttribute = a % 4 == 0;
            const auto pid = world.launchApp(app);
            for (int w = 0; w < windowsPerApplication; ++w) {
                SimWindow window = World::makeWindow(
                    pid, "Document " + std::to_string(w),
                    {37.0 * w + 101.0 * (a % 20), 40.0 + 23.0 * w + 31.0 * (a % 20), 1100, 800});
                if (a >= 20)
                    window.frame.x += 2560;
                window.buttonNesting = a % 4 == 0 ? 3 : 0;
                window.button = a % 2 ? GreenButtonKind::zoom : GreenButtonKind::fullscreen;
                titleBars.push_back(titlebar::barFrame(window.frame));
                world.openWindow(std::move(window));
            }
        }
        monitor = std::make_shared<ZoomButtonMonitor>(desktop->platform());
        monitor->start();
        desktop->runLoop().runFor(1);
    }

    std::uint64_t queries() const { return desktop->counter().total("Accessibility."); }
};

// Moves the pointer through `points` one processed move at a time and reports the queries.
void runMoves(benchmark::State& state, BusyDesktop& scene, const std::vector<Point>& points) {
    std::uint64_t moves = 0;
    std::uint64_t queries = 0;
    std::uint64_t worst = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto before = scene.queries();
        scene.desktop->events().movePointer(points[next]);
        const auto cost = scene.queries() - before;
        state.PauseTiming();
        scene.desktop->runLoop().runFor(moveSpacing);
        state.ResumeTiming();
        queries += cost;
        worst = std::max(worst, cost);
        ++moves;
        next = (next + 1) % points.size();
    }
    state.counters["queries_per_move"] =
        static_cast<double>(queries) / static_cast<double>(std::max<std::uint64_t>(moves, 1));
    state.counters["max_queries_per_move"] = static_cast<double>(worst);
}

// Anywhere on the two displays: mostly window content, some desktop.
void BM_MovesAnywhere(benchmark::State& state) {
    BusyDesktop scene;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 4480);
    std::uniform_real_distribution<double> y(0, 1440);
    std::vector<Point> points;
    for (int i = 0; i < 4096; ++i)
        points.push_back({x(random), y(random)});
    runMoves(state, scene, points);
}
BENCHMARK(BM_MovesAnywhere);

// Along title bars, where the fallback looks for a green button near the pointer.
void BM_MovesAlongTitleBars(benchmark::State& state) {
    BusyDesktop scene;
    std::mt19937 random(11);
    std::vector<Point> points;
    for (int i = 0; i < 4096; ++i) {
        const Rect& bar = scene.titleBars[random() % scene.titleBars.size()];
        std::uniform_real_distribution<double> x(bar.minX(), std::min(bar.maxX(), bar.minX() + 90));
        std::uniform_real_distribution<double> y(bar.minY(), bar.maxY());
        points.push_back({x(random), y(random)});
    }
    runMoves(state, scene, points);
}
BENCHMARK(BM_MovesAlongTitleBars);

} // namespace
} // namespace gridmere::sim

BENCHMARK_MAIN();
