// Capture and restore done in pieces, on generated desktops of applications answering in
// their default times: the same places as listing and moving in one go, and the layout
// left at an unplug back after the replug.
#include "accessibility/WindowAccessor.hpp"
#include "core/PacedWork.hpp"
#include "display/TopologyRecallService.hpp"
#include "sim/Desktop.hpp"
#include "support/TestFolder.hpp"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace gridmere {
namespace {

constexpr Rect panelBounds{0, 0, 1440, 900};
constexpr Rect studioBounds{1440, 0, 2560, 1440};

// Lists and moves through an accessor in one go each, as the recall service did before
// its work was paced: the whole listing and every move within one turn of the run loop.
class WholePlacer final : public WindowPlacing {
public:
    explicit WholePlacer(Platform& platform) : accessor_(platform) {}
    std::vector<PlacedWindow> allWindows() override { return accessor_.allWindows(); }
    bool lastListingComplete() const override { return accessor_.lastListingComplete(); }
    void setFrame(const AXElement& window, const Rect& frame) override {
        accessor_.setFrame(window, frame);
    }

private:
    WindowAccessor accessor_;
};

// A panel and a studio display, `windows` windows of six applications at frames drawn
// from `seed` on either display; some windows share their application and title (their
// placements are told apart by order), one application is in full screen on alternate
// seeds. The recall service over the real accessor, or over WholePlacer.
class GeneratedDesktop {
public:
    GeneratedDesktop(int seed, int windows, bool paced)
        : folder_("gridmere-paced-recall"), desktop_(folder_.path()) {
        sim::World& world = desktop_.world();
        auto panel = sim::World::makeDisplay("Panel", panelBounds);
        panel.builtin = true;
        world.attachDisplay(panel);
        world.attachDisplay(sim::World::makeDisplay("Studio", studioBounds));
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        std::vector<std::int32_t> pids;
        for (int a = 0; a < 6; ++a)
            pids.push_back(world.launchApp(sim::World::makeApp("App " + std::to_string(a))));
        std::uniform_real_distribution<double> x(0, 3400), y(40, 700), w(300, 800), h(200, 500);
        for (int n = 0; n < windows; ++n) {
            const auto pid = pids[static_cast<std::size_t>(random()) % pids.size()];
            const bool shared = random() % 5 == 0;
            sim::SimWindow window =
                sim::World::makeWindow(pid, shared ? "Untitled" : "Doc " + std::to_string(n),
                                       {x(random), y(random), w(random), h(random)});
            window.fullscreen = seed % 2 == 0 && n == 0;
            numbers.push_back(world.openWindow(std::move(window)));
        }
        Platform& platform = desktop_.platform();
        std::shared_ptr<WindowPlacing> placer;
        if (paced)
            placer = std::make_shared<WindowAccessor>(platform);
        else
            placer = std::make_shared<WholePlacer>(platform);
        store_ = std::make_shared<ProfileStore>(platform);
        monitor_ = std::make_shared<DisplayTopologyMonitor>(platform, 1.5);
        // Periodic capture off: the captures are the ones each test makes.
        desktop_.preferences().set(TopologyRecallService::autoCaptureIntervalKey, PlistValue(0.0));
        service = std::make_shared<TopologyRecallService>(platform, placer, store_, monitor_);
        service->start();
    }
    ~GeneratedDesktop() { service.reset(); }
    GeneratedDesktop(const GeneratedDesktop&) = delete;
    GeneratedDesktop& operator=(const GeneratedDesktop&) = delete;

    sim::World& world() { return desktop_.world(); }
    sim::SimRunLoop& loop() { return desktop_.runLoop(); }
    std::map<std::uint32_t, Rect> frames() {
        std::map<std::uint32_t, Rect> all;
        for (const auto n : numbers)
            all[n] = world().findWindow(n)->frame;
        return all;
    }
    // Every window that is not in full screen somewhere else, by a seeded shuffle.
    void scramble(int seed) {
        std::mt19937 random(static_cast<std::uint32_t>(seed) + 1000);
        std::uniform_real_distribution<double> x(0, 1000), y(40, 500);
        for (const auto n : numbers)
            if (!world().findWindow(n)->fullscreen)
                world().moveWindow(n, {x(random), y(random), 400, 300});
    }
    int restore() {
        std::optional<int> moved;
        service->restore([&](int count) { moved = count; });
        loop().runUntilIdle();
        EXPECT_TRUE(moved) << "the restore did not finish";
        return moved.value_or(-1);
    }

    std::vector<std::uint32_t> numbers;
    std::shared_ptr<TopologyRecallService> service;

private:
    testsupport::TestFolder folder_;
    sim::Desktop desktop_;
    std::shared_ptr<ProfileStore> store_;
    std::shared_ptr<DisplayTopologyMonitor> monitor_;
};

class PacedRecall : public ::testing::TestWithParam<int> {};

TEST_P(PacedRecall, RestorePutsEveryWindowWhereTheWholeRestoreDoes) {
    const int seed = GetParam();
    std::map<std::uint32_t, Rect> restored[2];
    int moves[2] = {0, 0};
    for (const bool paced : {false, true}) {
        GeneratedDesktop desktop(seed, 80, paced);
        const auto captured = desktop.frames();
        desktop.service->captureCurrent();
        desktop.loop().runUntilIdle();
        EXPECT_FALSE(desktop.service->busy());
        desktop.scramble(seed);
        desktop.loop().takeLongestStall();
        moves[paced] = desktop.restore();
        restored[paced] = desktop.frames();
        if (paced) {
            EXPECT_LE(desktop.loop().takeLongestStall(),
                      PacedWork::defaultBudget + sim::AnswerTimes::healthy(0).most() + 1e-9);
            // Back where they were captured, to within the point a normalized place may
            // round to; windows sharing a title share one placement, which one of them takes.
            for (const auto& [number, frame] : captured) {
                if (desktop.world().findWindow(number)->title == "Untitled")
                    continue;
                EXPECT_TRUE(restored[paced].at(number).equalWithin(frame, 1))
                    << "window " << number;
            }
        }
    }
    EXPECT_EQ(moves[true], moves[false]);
    EXPECT_GT(moves[true], 50);
    EXPECT_EQ(restored[true], restored[false]);
}

TEST_P(PacedRecall,
       AnUnplugCapturesThePlacesBeforeTheSystemMovesTheWindowsAndTheReplugRestoresThem) {
    GeneratedDesktop desktop(GetParam(), 100, true);
    const auto before = desktop.frames();
    desktop.loop().takeLongestStall();
    // The system moves the windows off the studio display while the capture at the
    // announcement is asking the applications about them.
    desktop.world().detachDisplay("Studio");
    desktop.loop().runFor(5);

    desktop.world().attachDisplay(sim::World::makeDisplay("Studio", studioBounds));
    desktop.loop().runFor(5);
    EXPECT_FALSE(desktop.service->busy());
    EXPECT_LE(desktop.loop().takeLongestStall(),
              PacedWork::defaultBudget + sim::AnswerTimes::healthy(0).most() + 1e-9);
    const auto after = desktop.frames();
    int onStudio = 0;
    for (const auto& [number, frame] : before) {
        // A window in full screen is neither captured nor restored; windows sharing a title
        // share one placement.
        const auto* window = desktop.world().findWindow(number);
        if (window->fullscreen || window->title == "Untitled")
            continue;
        onStudio += studioBounds.contains(frame.center());
        EXPECT_TRUE(after.at(number).equalWithin(frame, 1)) << "window " << number;
    }
    EXPECT_GT(onStudio, 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PacedRecall, ::testing::Values(1, 2, 3, 4));

} // namespace
} // namespace gridmere
