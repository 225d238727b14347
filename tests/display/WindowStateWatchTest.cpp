#include "display/WindowStateWatch.hpp"

#include "accessibility/WindowAccessor.hpp"
#include "display/TopologyRecallService.hpp"
#include "sim/Desktop.hpp"
#include "support/TestFolder.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gridmere {
namespace {

// The decision as periodic capture made it before the window-list digest: list the windows
// on every tick and compare their state with the last one.
class ListingEveryTick {
public:
    std::optional<std::vector<PlacedWindow>> changedWindows(WindowPlacing& placer) {
        auto windows = placer.allWindows();
        const auto hash = WindowStateWatch::stateHash(windows);
        if (last_ == hash)
            return std::nullopt;
        last_ = hash;
        return windows;
    }

private:
    std::optional<std::uint64_t> last_;
};

class DesktopTest : public ::testing::Test {
protected:
    testsupport::TestFolder folder{"gridmere-state-watch"};
    std::unique_ptr<sim::Desktop> desk = std::make_unique<sim::Desktop>(folder.path());
    std::shared_ptr<WindowAccessor> accessor;

    DesktopTest() {
        world().attachDisplay(sim::World::makeDisplay("Panel", {0, 0, 1440, 900}));
        accessor = std::make_shared<WindowAccessor>(desk->platform());
    }
    sim::World& world() { return desk->world(); }
    std::uint64_t accessibilityCalls() { return desk->counter().total("Accessibility."); }
};

// --- The same decisions as listing every tick ----------------------------------------------

// Random desktops and random changes, from a fixed seed: windows that share frames (so
// that names decide the pairing), list names of their own or none at all (as without
// Screen Recording), floating windows over ordinary ones, minimized, other-Space, hidden,
// unresponsive and Gridmere's own windows.
class RandomDesktop {
public:
    RandomDesktop(sim::World& world, std::uint32_t seed) : world_(world), random_(seed) {
        namesShown_ = pick(0, 1) == 1;
        const int apps = pick(1, 6);
        for (int a = 0; a < apps; ++a)
            launch();
        const int windows = pick(0, 24);
        for (int w = 0; w < windows; ++w)
            open();
    }

    // One change a user, an application or the system makes; sometimes none at all.
    // Returns whether it changed anything.
    bool change() {
        const auto numbers = windowNumbers();
        const int kind = pick(0, 14);
        lastKind = kind;
        if (numbers.empty() && kind >= 2 && kind <= 10)
            return false;
        const auto number = numbers.empty() ? 0 : numbers[pick(0, int(numbers.size()) - 1)];
        sim::SimWindow* w = world_.findWindow(number);
        // A full-screen window is on a Space of its own: nobody moves or raises it there.
        if (w && w->fullscreen && (kind == 3 || kind == 4 || kind == 5))
            return false;
        switch (kind) {
        case 0:
            return false;
        case 1:
            open();
            return true;
        case 2:
            world_.closeWindow(number);
            return true;
        case 3: { // a move by whole points, by a fraction, or to another window's place
            Rect f = w->frame;
            const int how = pick(0, 2);
            if (how == 0)
                f.x += pick(-50, 50);
            else if (how == 1)
                f.y += 0.25 * pick(-3, 3);
            else
                f = world_.findWindow(numbers[pick(0, int(numbers.size()) - 1)])->frame;
            world_.moveWindow(number, f);
            return true;
        }
        case 4: {
            Rect f = w->frame;
            f.width = std::max(50.0, f.width + pick(-40, 40));
            f.height += 0.5 * pick(0, 1);
            world_.moveWindow(number, f);
            return true;
        }
        case 5:
            world_.raiseWindow(number);
            return true;
        case 6:
            world_.renameWindow(number, title());
            // Where the list shows names, a window's own name there changes with it.
            if (namesShown_ && !w->listNameFollowsTitle)
                w->listName = *w->listName + " (renamed)";
            return true;
        case 7:
            world_.setMinimized(number, !w->minimized);
            return true;
        case 8:
            world_.setFullScreen(number, !w->fullscreen);
            return true;
        case 9: // the list name changes on its own, where the list shows names
            if (!namesShown_)
                return false;
            w->listNameFollowsTitle = false;
            w->listName = title();
            return true;
        case 10:
            w->otherSpace = !w->otherSpace; // the user switches it to another Space
            return true;
        case 11: {
            if (world_.apps().empty())
                return false;
            auto& app = world_.apps()[pick(0, int(world_.apps().size()) - 1)];
            world_.findApp(app.pid)->hidden = !app.hidden;
            return true;
        }
        case 12:
            launch();
            return true;
        case 13: {
            if (world_.apps().empty())
                return false;
            world_.quitApp(world_.apps()[pick(0, int(world_.apps().size()) - 1)].pid);
            return true;
        }
        default: // a window of Gridmere's own comes or goes
            if (own_ != 0) {
                world_.closeWindow(own_);
                own_ = 0;
            } else {
                own_ = world_.openWindow(sim::World::makeWindow(world_.ownPid(), "Panel", frame()));
            }
            return true;
        }
    }

    int lastKind = -1; // what the last change() did, for a failure's trace

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::string title() { return "Doc " + std::to_string(pick(0, 3)); }
    Rect frame() {
        // A coarse grid, so that frames often coincide or lie within 3 points.
        return {20.0 * pick(0, 6) + pick(0, 3), 40.0 * pick(1, 5), 300.0 + 100 * pick(0, 2),
                200.0 + 0.5 * pick(0, 1)};
    }
    void launch() {
        auto app = sim::World::makeApp("App " + std::to_string(nextApp_++));
        app.unresponsive = pick(0, 11) == 0;
        app.hidden = pick(0, 11) == 0;
        world_.launchApp(std::move(app));
    }
    void open() {
        if (world_.apps().empty())
            return;
        const auto& app = world_.apps()[pick(0, int(world_.apps().size()) - 1)];
        auto window = sim::World::makeWindow(app.pid, title(), frame());
        // Often another window's frame exactly: then the names decide the pairing.
        const auto numbers = windowNumbers();
        if (!numbers.empty() && pick(0, 2) == 0)
            window.frame = world_.findWindow(numbers[pick(0, int(numbers.size()) - 1)])->frame;
        if (!namesShown_) {
            window.listNameFollowsTitle = false;
        } else if (pick(0, 4) == 0) {
            window.listNameFollowsTitle = false; // a list name of its own
            window.listName = title();
        }
        if (pick(0, 5) == 0)
            window.layer = 3; // a floating panel
        window.minimized = pick(0, 9) == 0;
        window.otherSpace = pick(0, 14) == 0;
        world_.openWindow(std::move(window));
    }
    std::vector<std::uint32_t> windowNumbers() const {
        std::vector<std::uint32_t> numbers;
        for (const auto& w : world_.windows())
            if (w.pid != world_.ownPid())
                numbers.push_back(w.number);
        return numbers;
    }

    sim::World& world_;
    std::mt19937 random_;
    // The window list shows other applications' window names only with Screen Recording:
    // then every record has one, else none has.
    bool namesShown_ = true;
    int nextApp_ = 0;
    std::uint32_t own_ = 0;
};

TEST_F(DesktopTest, DecidesAsListingEveryTickOnRandomDesktopsAndChanges) {
    constexpr int desktops = 500;
    constexpr int changesPerDesktop = 40;
    int captures = 0, quietTicks = 0;
    for (std::uint32_t seed = 1; seed <= desktops; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        desk = std::make_unique<sim::Desktop>(folder.path());
        world().attachDisplay(sim::World::makeDisplay("Panel", {0, 0, 1440, 900}));
        accessor = std::make_shared<WindowAccessor>(desk->platform());
        RandomDesktop random(world(), seed);
        WindowStateWatch watch;
        ListingEveryTick old;
        bool lastListingTrusted = false;
        for (int step = 0; step < changesPerDesktop; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const bool changed = step > 0 && random.change();
            SCOPED_TRACE("change kind " + std::to_string(random.lastKind));
            const auto callsBefore = accessibilityCalls();
            const auto now = watch.changedWindows(*accessor);
            const auto calls = accessibilityCalls() - callsBefore;
            const auto then = old.changedWindows(*accessor);
            ASSERT_EQ(now.has_value(), then.has_value());
            if (now) {
                EXPECT_EQ(WindowStateWatch::stateHash(*now), WindowStateWatch::stateHash(*then));
                ++captures;
            }
            // Nothing happened since a listing that found windows and heard from every
            // application and window: nobody is asked anything.
            if (!changed && lastListingTrusted) {
                EXPECT_EQ(calls, 0u);
                ++quietTicks;
            }
            if (calls > 0)
                lastListingTrusted =
                    !accessor->allWindows().empty() && accessor->lastListingComplete();
        }
    }
    // The run covered both kinds of tick many times over.
    EXPECT_GT(captures, 1000);
    EXPECT_GT(quietTicks, 500);
}

// --- Through the service ----------------------------------------------------------------

class IdleTickTest : public DesktopTest {
protected:
    std::shared_ptr<ProfileStore> store;
    std::shared_ptr<DisplayTopologyMonitor> monitor;
    std::shared_ptr<TopologyRecallService> service;
    std::vector<std::uint32_t> numbers;

    ~IdleTickTest() override {
        service.reset();
        monitor.reset();
    }

    // `windows` windows, as evenly as they go over `apps` applications, started with the
    // first tick (which always captures) behind it.
    void startOn(int apps, int windows) {
        std::vector<std::int32_t> pids;
        for (int a = 0; a < apps; ++a)
            pids.push_back(world().launchApp(sim::World::makeApp("App " + std::to_string(a))));
        for (int w = 0; w < windows; ++w) {
            const Rect frame{double(w % 97) * 7, 30.0 + double(w % 89) * 5, 400, 300};
            numbers.push_back(world().openWindow(sim::World::makeWindow(
                pids[std::size_t(w % apps)], "Doc " + std::to_string(w), frame)));
        }
        store = std::make_shared<ProfileStore>(desk->platform());
        monitor = std::make_shared<DisplayTopologyMonitor>(desk->platform(), 1.5);
        service =
            std::make_shared<TopologyRecallService>(desk->platform(), accessor, store, monitor);
        service->start();
        tick();
        // The first listing kept the loop busy past the next tick's date, which fires late
        // in this one.
        tick();
    }
    void tick() { desk->runLoop().runFor(TopologyRecallService::defaultAutoCaptureInterval); }
    std::uint64_t writes() { return desk->fileSystem().writeCount(store->url()); }
    std::uint64_t listReads() { return desk->counter().get("WindowList.copyWindowInfo"); }
};

class IdleTickAtScaleTest : public IdleTickTest,
                            public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(IdleTickAtScaleTest, AnUnchangedDesktopCostsOneListReadAndNoAccessibilityCall) {
    const auto [apps, windows] = GetParam();
    startOn(apps, windows);
    const auto writesBefore = writes();
    const auto callsBefore = accessibilityCalls();
    const auto readsBefore = listReads();
    tick();
    tick();
    EXPECT_EQ(accessibilityCalls() - callsBefore, 0u);
    EXPECT_EQ(listReads() - readsBefore, 2u);
    EXPECT_EQ(writes(), writesBefore);

    // And the next change is still seen at the next tick.
    Rect f = world().findWindow(numbers[std::size_t(windows / 2)])->frame;
    f.x += 1;
    world().moveWindow(numbers[std::size_t(windows / 2)], f);
    tick();
    EXPECT_EQ(writes(), writesBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, IdleTickAtScaleTest,
                         ::testing::Values(std::pair{10, 300}, std::pair{200, 5000}));

TEST_F(IdleTickTest, ATickThatCapturesListsTheWindowsOnce) {
    startOn(3, 12);
    // What one listing costs, and what capture adds: the full-screen question per window.
    const auto before = accessibilityCalls();
    const auto listed = accessor->allWindows().size();
    const auto oneListing = accessibilityCalls() - before;
    ASSERT_EQ(listed, 12u);

    world().moveWindow(numbers[4], {500, 500, 400, 300});
    const auto callsBefore = accessibilityCalls();
    const auto writesBefore = writes();
    tick();
    EXPECT_EQ(writes(), writesBefore + 1);
    EXPECT_EQ(accessibilityCalls() - callsBefore, oneListing + listed);
}

// An application that did not answer while the windows were listed is listed again at the
// next tick, though no record changed: its windows are captured once it answers.
TEST_F(IdleTickTest, AnApplicationAnsweringAgainIsCaptured) {
    startOn(2, 6);
    const std::int32_t busy = world().findWindow(numbers[0])->pid;
    world().findApp(busy)->unresponsive = true;
    world().moveWindow(numbers[1], {1, 30, 400, 300}); // the other application's window
    const auto writesBefore = writes();
    tick();
    ASSERT_EQ(writes(), writesBefore + 1); // captured without the busy application
    world().findApp(busy)->unresponsive = false;
    tick();
    EXPECT_EQ(writes(), writesBefore + 2);
    tick();
    EXPECT_EQ(writes(), writesBefore + 2);
}

// Each change periodic capture stands for is captured once, at the next tick; a new title
// alone is not captured, though it is looked at.
struct ChangeCase {
    const char* name;
    std::function<void(sim::World&, const std::vector<std::uint32_t>&)> change;
    bool captured;
};

class ChangeTest : public IdleTickTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, IsCapturedAtTheNextTickOrNotAtAll) {
    startOn(2, 6);
    const auto writesBefore = writes();
    GetParam().change(world(), numbers);
    tick();
    EXPECT_EQ(writes(), writesBefore + (GetParam().captured ? 1 : 0));
    tick();
    EXPECT_EQ(writes(), writesBefore + (GetParam().captured ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeTest,
    ::testing::Values(
        ChangeCase{"Move",
                   [](sim::World& w, const auto& n) {
                       w.moveWindow(n[0], {1, 30, 400, 300});
                   },
                   true},
        ChangeCase{"Resize",
                   [](sim::World& w, const auto& n) {
                       w.moveWindow(n[0], {0, 30, 401, 300});
                   },
                   true},
        ChangeCase{"Open",
                   [](sim::World& w, const auto& n) {
                       w.openWindow(sim::World::makeWindow(w.findWindow(n[0])->pid, "New",
                                                           {600, 400, 300, 200}));
                   },
                   true},
        ChangeCase{"Close", [](sim::World& w, const auto& n) { w.closeWindow(n[3]); }, true},
        // The back window of the first application comes in front of its other two.
        ChangeCase{"Reorder", [](sim::World& w, const auto& n) { w.raiseWindow(n[0]); }, true},
        ChangeCase{"Minimize", [](sim::World& w, const auto& n) { w.setMinimized(n[2], true); },
                   true},
        ChangeCase{"Rename", [](sim::World& w, const auto& n) { w.renameWindow(n[1], "Other"); },
                   false},
        ChangeCase{"FractionWithinTheSamePoints",
                   [](sim::World& w, const auto& n) {
                       Rect f = w.findWindow(n[0])->frame;
                       w.moveWindow(n[0], {f.x + 0.25, f.y, f.width - 0.25, f.height});
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gridmere
