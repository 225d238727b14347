/*
 * Checks that World's indexed look-ups, findWindow, findApp and windowsOf, agree with its window
 * and app lists by comparing them with a plain scan after each change the tests make. One test
 * walks a seeded random sequence of opens, closes, raises, launches, quits and copies. The other
 * compares opening a batch of windows with opening them one by one, including a batch that must be
 * refused whole.
 */
#include "sim/World.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace gridmere::sim {
namespace {

// What the indexed look-ups must answer: a scan of the lists themselves.
void expectLookUpsAgreeWithTheLists(const World& world) {
    // findWindow must return the address of the element in this world's windows(), and windowsOf
    // must list a pid's windows in list order.
    for (const auto& w : world.windows()) {
        ASSERT_EQ(world.findWindow(w.number), &w);
        std::vector<const SimWindow*> scanned;
        for (const auto& other : world.windows())
            if (other.pid == w.pid)
                scanned.push_back(&other);
        EXPECT_EQ(world.windowsOf(w.pid), scanned);
    }
    for (const auto& a : world.apps())
        ASSERT_EQ(world.findApp(a.pid), &a);
    // The own app is found by ownPid and is the very object ownApp() returns.
    EXPECT_EQ(world.findApp(world.ownPid()), &world.ownApp());
}

TEST(WorldIndexTest, LookUpsFollowOpensClosesRaisesLaunchesQuitsAndCopies) {
    World world;
    world.attachDisplay(World::makeDisplay("Main", {0, 0, 1440, 900}));
    // Seed 3 fixes the walk, so a failing step, named by SCOPED_TRACE, reruns the same way.
    std::mt19937 random(3);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::uint32_t> gone;
    std::vector<std::int32_t> quit;
    std::size_t most = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        // Re-taken each step and read only before that step's change.
        const auto& windows = world.windows();
        const auto& apps = world.apps();
        // Six outcomes: opening counts twice, while close, raise, quit-or-launch and copy count
        // once each.
        switch (pick(6)) {
        case 0:
        case 1:
            if (apps.empty())
                world.launchApp(World::makeApp("App"));
            else {
                auto w = World::makeWindow(apps[pick(apps.size())].pid, "W", {10, 40, 300, 200});
                // About one window in four goes on layer 3, mixing levels in the list.
                w.layer = pick(4) == 0 ? 3 : 0;
                world.openWindow(w);
            }
            break;
        case 2:
            if (!windows.empty()) {
                // The number is stored in gone before closing, so the final check never reads a
                // closed window.
                gone.push_back(windows[pick(windows.size())].number);
                world.closeWindow(gone.back());
            }
            break;
        case 3:
            if (!windows.empty())
                world.raiseWindow(windows[pick(windows.size())].number);
            break;
        case 4:
            // Quits only when more than three apps remain and launches otherwise, so windows keep
            // having owners.
            if (apps.size() > 3) {
                quit.push_back(apps[pick(apps.size())].pid);
                world.quitApp(quit.back());
            } else {
                world.launchApp(World::makeApp("App"));
            }
            break;
        default: {
            // A copy answers for itself, and the original still for itself.
            World copy = world;
            expectLookUpsAgreeWithTheLists(copy);
            break;
        }
        }
        expectLookUpsAgreeWithTheLists(world);
        most = std::max(most, world.windows().size());
    }
    // Closed numbers stay unfindable through the rest of the walk.
    for (const auto number : gone)
        EXPECT_EQ(world.findWindow(number), nullptr);
    for (const auto pid : quit) {
        EXPECT_EQ(world.findApp(pid), nullptr);
        // Quitting an app also drops all of its windows.
        EXPECT_TRUE(world.windowsOf(pid).empty());
    }
    // The run went through busy desktops, not only near-empty ones.
    EXPECT_GT(most, 20u);
    // Both kinds of removal must have happened for the end checks to mean anything.
    EXPECT_FALSE(gone.empty());
    EXPECT_FALSE(quit.empty());
}

// Opening a batch leaves the same list as opening its windows one after another, and a
// batch with one bad window opens none.
TEST(WorldIndexTest, OpeningABatchEqualsOpeningOneByOne) {
    // Runs once with all new windows on layer 0 and once with W0 and W3 on layer 3.
    for (const bool mixedLevels : {false, true}) {
        SCOPED_TRACE(mixedLevels);
        World one, batch;
        for (World* world : {&one, &batch}) {
            world->attachDisplay(World::makeDisplay("Main", {0, 0, 1440, 900}));
            // Both worlds start alike: one app, with Early on layer 3 and Old on layer 0 already
            // open.
            world->launchApp(World::makeApp("App"));
            auto early = World::makeWindow(world->apps().front().pid, "Early", {0, 30, 300, 200});
            early.layer = 3;
            world->openWindow(early);
            world->openWindow(
                World::makeWindow(world->apps().front().pid, "Old", {0, 30, 300, 200}));
        }
        std::vector<SimWindow> windows;
        for (int i = 0; i < 6; ++i) {
            std::string title = "W";
            title += std::to_string(i);
            // The batch reuses these windows, so both worlds must give their first app the same
            // pid.
            auto w = World::makeWindow(one.apps().front().pid, title, {10.0 * i, 40, 300, 200});
            w.layer = mixedLevels && i % 3 == 0 ? 3 : 0;
            windows.push_back(w);
        }
        std::vector<std::uint32_t> oneByOne;
        for (const auto& w : windows)
            oneByOne.push_back(one.openWindow(w));
        // openWindows returns the numbers in batch order, equal to those from single opens.
        EXPECT_EQ(batch.openWindows(windows), oneByOne);
        auto order = [](const World& world) {
            std::vector<std::pair<std::uint32_t, std::string>> list;
            for (const auto& w : world.windows())
                list.emplace_back(w.number, w.title);
            return list;
        };
        EXPECT_EQ(order(batch), order(one));
        expectLookUpsAgreeWithTheLists(batch);

        auto bad = windows;
        // A pid of 99999 on one window makes the whole batch throw WorldError and leaves the list
        // as it was.
        bad.back().pid = 99999;
        EXPECT_THROW(batch.openWindows(bad), WorldError);
        EXPECT_EQ(order(batch), order(one));
        // The numbers of the refused batch are free again.
        auto again = windows.front();
        // again copies W0 and takes the number right after the last one handed out; opening it
        // must not throw.
        again.number = oneByOne.back() + 1;
        EXPECT_NO_THROW(batch.openWindow(again));
    }
}

} // namespace
} // namespace gridmere::sim
