// The figures of docs/performance.md, written by scripts/bench-report.sh: every path
// Gridmere runs often, at 10 to 5,000 windows, and each cost-saving path against the
// plain way it replaces, measured in the same run, since on a shared machine only figures
// taken side by side compare.
//
// Besides CPU time each benchmark counts the accessibility calls it made (ax_calls, per
// iteration): on a real system each one is a round trip to another process, and the
// count is exact where the time is not.
#include "InstantApp.hpp"
#include "accessibility/WindowAccessor.hpp"
#include "accessibility/ZoomButtonMonitor.hpp"
#include "app/AppCoordinator.hpp"
#include "display/TopologyRecallService.hpp"
#include "display/WindowStateWatch.hpp"
#include "sim/Desktop.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace gridmere::sim {
namespace {

constexpr Rect studio{0, 0, 2560, 1440};
constexpr double tickInterval = TopologyRecallService::defaultAutoCaptureInterval;
// A pointer's raw moves: a mouse reports at 120 Hz or faster.
constexpr double rawMoveSpacing = 1.0 / 120;
// Longer than the hover monitor's throttle: every move is processed.
constexpr double processedMoveSpacing = 0.05;

// One display, `windows` windows spread over `applications` applications (round robin),
// each window's frame its own, all on screen.
class Scene {
public:
    // Applications answer at once unless `defaultAnswers`: then each answers in the simulated
    // desktop's default times (1 to 40 ms a call), as healthy applications on a Mac do.
    Scene(int windows, int applications, bool defaultAnswers = false)
        : root_(std::filesystem::temp_directory_path() /
                ("gridmere-report-bench-" + std::to_string(::getpid()))),
          desktop_(std::make_unique<Desktop>(root_)) {
        World& world = desktop_->world();
        world.attachDisplay(World::makeDisplay("Studio", studio));
        // Measured as before the default changed: a user who allowed Screen Recording, so
        // the records carry names and Snap Assist captures thumbnails.
        world.grantAtLaunch(Permission::screenRecording);
        std::vector<std::int32_t> pids;
        for (int a = 0; a < applications; ++a)
            pids.push_back(world.launchApp(defaultAnswers
                                               ? World::makeApp("App " + std::to_string(a))
                                               : instantApp("App " + std::to_string(a))));
        std::vector<SimWindow> opened;
        for (int w = 0; w < windows; ++w) {
            const Rect frame{13.0 * (w % 160), 30.0 + 20.0 * (w / 160), 900, 600};
            opened.push_back(World::makeWindow(pids[static_cast<std::size_t>(w % applications)],
                                               "Doc " + std::to_string(w), frame));
        }
        numbers_ = world.openWindows(std::move(opened));
        accessor_ = std::make_shared<WindowAccessor>(desktop_->platform());
    }
    ~Scene() {
        recall_.reset();
        monitor_.reset();
        hover_.reset();
        coordinator_.reset();
        desktop_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Desktop& desktop() { return *desktop_; }
    WindowAccessor& accessor() { return *accessor_; }
    std::uint64_t axCalls() { return desktop_->counter().total("Accessibility."); }
    std::uint32_t window(std::size_t i) const { return numbers_[i % numbers_.size()]; }

    // The recall service over the real accessor, started, its first tick (which always
    // captures) behind it.
    TopologyRecallService& recall() {
        if (!recall_) {
            Platform& platform = desktop_->platform();
            store_ = std::make_shared<ProfileStore>(platform);
            monitor_ = std::make_shared<DisplayTopologyMonitor>(platform, 1.5);
            recall_ =
                std::make_shared<TopologyRecallService>(platform, accessor_, store_, monitor_);
            recall_->start();
            desktop_->runLoop().runFor(tickInterval);
        }
        return *recall_;
    }
    std::uint64_t profileWrites() { return desktop_->fileSystem().writeCount(store_->url()); }

    ZoomButtonMonitor& hover() {
        if (!hover_) {
            hover_ = std::make_shared<ZoomButtonMonitor>(desktop_->platform());
            hover_->start();
            desktop_->runLoop().runFor(1);
        }
        return *hover_;
    }

    AppCoordinator& coordinator() {
        if (!coordinator_)
            coordinator_ = AppCoordinator::create(desktop_->platform());
        return *coordinator_;
    }

    // One move by one point, there and back on alternate calls.
    void nudge(std::size_t i) {
        World& world = desktop_->world();
        Rect frame = world.findWindow(window(i))->frame;
        frame.x += nudged_ ? -1 : 1;
        nudged_ = !nudged_;
        world.moveWindow(window(i), frame);
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<Desktop> desktop_;
    std::vector<std::uint32_t> numbers_;
    std::shared_ptr<WindowAccessor> accessor_;
    std::shared_ptr<ProfileStore> store_;
    std::shared_ptr<DisplayTopologyMonitor> monitor_;
    std::shared_ptr<TopologyRecallService> recall_;
    std::shared_ptr<ZoomButtonMonitor> hover_;
    std::shared_ptr<AppCoordinator> coordinator_;
    bool nudged_ = false;
};

int windowsArg(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}
int applicationsArg(const benchmark::State& state) {
    return static_cast<int>(state.range(1));
}

void countCalls(benchmark::State& state, Scene& scene, std::uint64_t before) {
    state.counters["ax_calls"] = static_cast<double>(scene.axCalls() - before) /
                                 static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// --- Scaling: each path at 10 to 5,000 windows ----------------------------------------

void BM_Enumeration(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    std::size_t listed = 0;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        auto windows = scene.accessor().allWindows();
        listed = windows.size();
        benchmark::DoNotOptimize(windows);
    }
    countCalls(state, scene, before);
    state.counters["listed"] = static_cast<double>(listed);
    // The fewest reads that could list these windows: each application's window list, and
    // each window's position, size and title (making an application's element and setting
    // its timeout are local to Gridmere).
    const auto applications = std::min(windowsArg(state), applicationsArg(state));
    state.counters["fewest_calls"] = static_cast<double>(applications + 3 * listed);
}

void BM_IdleTick(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    SimRunLoop& loop = scene.desktop().runLoop();
    scene.recall();
    const auto before = scene.axCalls();
    for (auto _ : state)
        loop.runFor(tickInterval);
    countCalls(state, scene, before);
}

void BM_Capture(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    TopologyRecallService& recall = scene.recall();
    const auto before = scene.axCalls();
    for (auto _ : state) {
        recall.captureCurrent();
        // Done at once when applications answer at once; the turns it would take otherwise.
        scene.desktop().runLoop().runUntilIdle();
    }
    countCalls(state, scene, before);
}

void BM_Restore(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    TopologyRecallService& recall = scene.recall();
    int moved = 0;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        recall.restore([&](int count) { moved = count; });
        scene.desktop().runLoop().runUntilIdle();
    }
    countCalls(state, scene, before);
    state.counters["moved"] = moved;
}

// Into halves and back: every snap moves the window and lists the others as Snap
// Assist's candidates.
void BM_Snap(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    AppCoordinator& coordinator = scene.coordinator();
    const SnapLayout& halves = *LayoutCatalog::find("halves");
    const AXElement window =
        SimAccessibility::windowElement(*scene.desktop().world().findWindow(scene.window(0)));
    int zone = 0;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        coordinator.snap(window, halves, zone);
        zone = 1 - zone;
    }
    countCalls(state, scene, before);
}

// One processed pointer move to a random point of the display, and the run loop's turn
// to the next one.
void BM_PointerMove(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    scene.hover();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, studio.width), y(0, studio.height);
    std::vector<Point> points;
    for (int i = 0; i < 1024; ++i)
        points.push_back({x(random), y(random)});
    std::size_t next = 0;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        scene.desktop().events().movePointer(points[next++ % points.size()]);
        scene.desktop().runLoop().runFor(processedMoveSpacing);
    }
    countCalls(state, scene, before);
}

// --- Baselines: each cost-saving path against the plain way --------------------------

// 1,000 raw pointer moves at 120 Hz: ten times a glide of 80 moves onto a green button,
// then 20 moves of a resting hand trembling on it.
std::vector<Point> pointerTrace(Scene& scene, int windows) {
    std::mt19937 random(11);
    std::vector<Point> points;
    Point at{studio.midX(), studio.midY()};
    for (int glide = 0; glide < 10; ++glide) {
        const auto* w = scene.desktop().world().findWindow(
            scene.window(static_cast<std::size_t>(random() % static_cast<unsigned>(windows))));
        const Point button = titlebar::buttonFrame(w->frame, titlebar::Button::zoom).center();
        for (int i = 1; i <= 80; ++i)
            points.push_back(
                {at.x + (button.x - at.x) * i / 80, at.y + (button.y - at.y) * i / 80});
        for (int i = 0; i < 20; ++i)
            points.push_back({button.x + static_cast<double>(random() % 3) - 1,
                              button.y + static_cast<double>(random() % 3) - 1});
        at = button;
    }
    return points;
}

// The hover monitor: at most one processed move per 1/30 s, and no question while the
// pointer rests on a button it knows.
void BM_HoverPath(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    scene.hover();
    const auto trace = pointerTrace(scene, windowsArg(state));
    const auto before = scene.axCalls();
    for (auto _ : state)
        for (const Point& p : trace) {
            scene.desktop().events().movePointer(p);
            scene.desktop().runLoop().runFor(rawMoveSpacing);
        }
    countCalls(state, scene, before);
}

// Baseline: every raw move asks for the element under the pointer and its role and
// subrole, the least that recognises a green button.
void BM_HitTestEveryMove(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    Accessibility& accessibility = scene.desktop().platform().accessibility;
    const AXElement systemWide = accessibility.createSystemWide();
    const auto trace = pointerTrace(scene, windowsArg(state));
    int buttons = 0;
    const auto before = scene.axCalls();
    for (auto _ : state)
        for (const Point& p : trace) {
            scene.desktop().world().setPointer(p);
            const auto hit = accessibility.copyElementAtPosition(
                systemWide, static_cast<float>(p.x), static_cast<float>(p.y));
            if (hit.element) {
                const auto role = accessibility.copyAttributeValue(hit.element, ax::role);
                const auto subrole = accessibility.copyAttributeValue(hit.element, ax::subrole);
                buttons += role.error == AXError::success && subrole.error == AXError::success;
            }
            scene.desktop().runLoop().runFor(rawMoveSpacing);
        }
    benchmark::DoNotOptimize(buttons);
    countCalls(state, scene, before);
}

// Baseline of the idle tick: list the windows on every tick and compare their state.
void BM_IdleTickListingEveryTick(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    std::optional<std::uint64_t> last = WindowStateWatch::stateHash(scene.accessor().allWindows());
    bool changed = false;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        const auto hash = WindowStateWatch::stateHash(scene.accessor().allWindows());
        changed = hash != last;
        last = hash;
    }
    benchmark::DoNotOptimize(changed);
    countCalls(state, scene, before);
}

// A minute of periodic capture (12 ticks) in which one window moves by a point.
void BM_CaptureOnChange(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    scene.recall();
    const auto writes = scene.profileWrites();
    std::size_t minute = 0;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        scene.nudge(minute++);
        scene.desktop().runLoop().runFor(12 * tickInterval);
    }
    countCalls(state, scene, before);
    state.counters["writes"] = static_cast<double>(scene.profileWrites() - writes) /
                               static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// Baseline: the same minute capturing on every tick.
void BM_CaptureEveryTick(benchmark::State& state) {
    Scene scene(windowsArg(state), applicationsArg(state));
    TopologyRecallService& recall = scene.recall();
    const auto writes = scene.profileWrites();
    std::size_t minute = 0;
    const auto before = scene.axCalls();
    for (auto _ : state) {
        scene.nudge(minute++);
        for (int tick = 0; tick < 12; ++tick)
            recall.captureCurrent();
    }
    countCalls(state, scene, before);
    state.counters["writes"] = static_cast<double>(scene.profileWrites() - writes) /
                               static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// --- Holding the main thread: virtual time at the applications' answer times ----------

// A snap into halves (alternating zones) and the first pick of its Snap Assist, then a
// capture and a restore: the longest the main thread went without its run loop in each, and
// the time from the zone's choice to Snap Assist being up. Virtual seconds, so exact; the
// applications answer at once or in their default times (the second argument).
void BM_MainThreadHolds(benchmark::State& state) {
    const bool slow = state.range(1) != 0;
    Scene scene(windowsArg(state), 10, slow);
    SimRunLoop& loop = scene.desktop().runLoop();
    AppCoordinator& coordinator = scene.coordinator();
    const SnapLayout& halves = *LayoutCatalog::find("halves");
    const AXElement window =
        SimAccessibility::windowElement(*scene.desktop().world().findWindow(scene.window(0)));
    double snap = 0, assist = 0, pick = 0, capture = 0, restore = 0;
    int zone = 0;
    for (auto _ : state) {
        loop.takeLongestStall();
        const double began = loop.now();
        coordinator.snap(window, halves, zone);
        // The snap moves its window over the turns that follow; Snap Assist shows once the
        // window is in its zone.
        loop.runUntilIdle();
        assist = std::max(assist, coordinator.assist().isActive() ? loop.now() - began : 1e9);
        snap = std::max(snap, loop.takeLongestStall());
        loop.runFor(0.5);
        // The first tile of the first open zone, clicked as a person would.
        const auto zones = coordinator.assist().zones();
        if (!zones.empty() && !zones.front().tiles.empty()) {
            const Rect panel = zones.front().frameAX;
            const Rect tile = zones.front().tiles.front().frame;
            loop.takeLongestStall();
            scene.desktop().events().click(
                Point{panel.minX() + tile.midX(), panel.minY() + tile.midY()});
            // The window is found and moved over the turns that follow.
            loop.runUntilIdle();
            pick = std::max(pick, loop.takeLongestStall());
        }
        loop.runFor(0.5);
        zone = 1 - zone;
    }
    TopologyRecallService& recall = scene.recall();
    loop.runFor(0.5);
    // Each carried through: its pieces run on the turns that follow.
    loop.takeLongestStall();
    recall.captureCurrent();
    loop.runUntilIdle();
    capture = recall.busy() ? 1e9 : loop.takeLongestStall();
    loop.runFor(0.5);
    loop.takeLongestStall();
    int moved = -1;
    recall.restore([&](int count) { moved = count; });
    loop.runUntilIdle();
    restore = moved < 0 ? 1e9 : loop.takeLongestStall();
    state.counters["snap_s"] = snap;
    state.counters["assist_s"] = assist;
    state.counters["pick_s"] = pick;
    state.counters["capture_s"] = capture;
    state.counters["restore_s"] = restore;
}

// Ten seconds of pointer motion of one kind at `hz` raw moves a second, on 200 windows of
// applications answering in their default times: accessibility calls per second made by
// Gridmere (started, both switches on) and by a plain monitor asking for the element under
// the pointer, its role and its subrole on every move.
enum class Motion { content, titleBars, resting };

std::vector<Point> motionTrace(Scene& scene, Motion motion, int moves) {
    World& world = scene.desktop().world();
    std::mt19937 random(17);
    std::uniform_real_distribution<double> x(0, studio.width), y(0, studio.height);
    std::vector<Point> trace;
    Point at{studio.midX(), studio.midY()};
    while (trace.size() < static_cast<std::size_t>(moves)) {
        switch (motion) {
        case Motion::content: {
            // A wandering hand, its moves kept off title bars.
            Point next{
                std::clamp(at.x + x(random) / 40 - studio.width / 80, 0.0, studio.width - 1),
                std::clamp(at.y + y(random) / 40 - studio.height / 80, 30.0, studio.height - 1)};
            const auto hit = world.hitTest(next);
            if (!hit || hit->part == WindowPart::content) {
                trace.push_back(next);
                at = next;
            } else {
                at = {x(random), y(random)};
            }
            break;
        }
        case Motion::titleBars: {
            // Along the title bar of a window in front there, from its left end rightwards.
            const Point p{x(random), y(random)};
            const auto hit = world.hitTest(p);
            if (!hit || hit->part == WindowPart::content || hit->part == WindowPart::window)
                break;
            const Rect bar = titlebar::barFrame(world.findWindow(hit->window)->frame);
            for (double bx = bar.minX() + 2;
                 bx < bar.maxX() && trace.size() < static_cast<std::size_t>(moves); bx += 6) {
                const auto there = world.hitTest({bx, bar.midY()});
                if (there && there->window == hit->window)
                    trace.push_back({bx, bar.midY()});
            }
            break;
        }
        case Motion::resting: {
            // A trembling hand on an uncovered green button, a second on each.
            const auto* w = world.findWindow(scene.window(random()));
            const Point b = titlebar::buttonFrame(w->frame, titlebar::Button::zoom).center();
            const auto hit = world.hitTest(b);
            if (!hit || hit->window != w->number || hit->part != WindowPart::button)
                break;
            for (int i = 0; i < 60; ++i)
                trace.push_back({b.x + static_cast<double>(random() % 3) - 1,
                                 b.y + static_cast<double>(random() % 3) - 1});
            break;
        }
        }
    }
    trace.resize(static_cast<std::size_t>(moves));
    return trace;
}

void BM_HoverCalls(benchmark::State& state) {
    const auto motion = static_cast<Motion>(state.range(0));
    const double hz = static_cast<double>(state.range(1));
    const bool plain = state.range(2) != 0;
    Scene scene(200, 40, true);
    SimRunLoop& loop = scene.desktop().runLoop();
    Accessibility& ax = scene.desktop().platform().accessibility;
    const AXElement systemWide = ax.createSystemWide();
    (void)ax.setMessagingTimeout(systemWide, 0.05f);
    if (!plain) {
        scene.coordinator().start();
        loop.runFor(TopologyRecallService::defaultAutoCaptureInterval + 1);
    }
    const auto trace = motionTrace(scene, motion, static_cast<int>(10 * hz));
    std::uint64_t calls = 0;
    for (auto _ : state) {
        const auto before = scene.axCalls();
        for (const Point& p : trace) {
            if (plain) {
                scene.desktop().world().setPointer(p);
                const auto at = ax.copyElementAtPosition(systemWide, static_cast<float>(p.x),
                                                         static_cast<float>(p.y));
                if (at.element) {
                    (void)ax.copyAttributeValue(at.element, ax::role);
                    (void)ax.copyAttributeValue(at.element, ax::subrole);
                }
            } else {
                scene.desktop().events().movePointer(p);
            }
            loop.runFor(1 / hz);
        }
        calls += scene.axCalls() - before;
    }
    state.counters["calls_per_s"] =
        static_cast<double>(calls) /
        (10.0 * static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
}

void registerAll() {
    // Window counts for the scaling tables, over 10 and 200 applications, and one
    // application holding them all (up to 4,000 windows).
    const std::vector<std::pair<std::vector<int>, int>> series = {
        {{10, 100, 1000, 5000}, 10},
        {{10, 100, 1000, 5000}, 200},
        {{10, 100, 1000, 4000}, 1},
    };
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> scaling = {
        {"Enumeration", BM_Enumeration}, {"IdleTick", BM_IdleTick}, {"Capture", BM_Capture},
        {"Restore", BM_Restore},         {"Snap", BM_Snap},         {"PointerMove", BM_PointerMove},
    };
    for (const auto& [name, function] : scaling) {
        auto* b = benchmark::RegisterBenchmark((std::string("scaling/") + name).c_str(), function);
        for (const auto& [windows, applications] : series)
            for (const int n : windows)
                b->Args({n, applications});
        b->Unit(benchmark::kMicrosecond)->MinTime(0.2);
    }
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> baselines = {
        {"HoverPath", BM_HoverPath},
        {"HitTestEveryMove", BM_HitTestEveryMove},
        {"IdleTick", BM_IdleTick},
        {"IdleTickListingEveryTick", BM_IdleTickListingEveryTick},
        {"CaptureOnChange", BM_CaptureOnChange},
        {"CaptureEveryTick", BM_CaptureEveryTick},
    };
    for (const auto& [name, function] : baselines) {
        auto* b = benchmark::RegisterBenchmark((std::string("baseline/") + name).c_str(), function);
        const bool hover = std::string(name).find("Hover") != std::string::npos ||
                           std::string(name).find("HitTest") != std::string::npos;
        if (hover)
            b->Args({200, 40});
        else
            b->Args({300, 30})->Args({5000, 200});
        b->Unit(benchmark::kMicrosecond)->MinTime(0.2);
    }
    auto* holds = benchmark::RegisterBenchmark("holds/MainThread", BM_MainThreadHolds);
    for (const int n : {10, 100, 1000})
        for (const int slow : {0, 1})
            holds->Args({n, slow});
    holds->Unit(benchmark::kMillisecond)->Iterations(4);
    auto* hover = benchmark::RegisterBenchmark("hover/Calls", BM_HoverCalls);
    for (const int motion : {0, 1, 2})
        for (const int hz : {60, 120})
            for (const int plain : {0, 1})
                hover->Args({motion, hz, plain});
    hover->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace
} // namespace gridmere::sim

int main(int argc, char** argv) {
    gridmere::sim::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
