// The listing in pieces against the whole listing, on desktops generated from a seed.
#include "DesktopFixture.hpp"
#include "accessibility/WindowListRecords.hpp"
#include "core/PacedWork.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>
#include <tuple>

namespace gridmere::sim {
namespace {

using ::testing::IsEmpty;

// A desktop of `windows` windows over a few applications answering in their default
// times (1 to 40 ms a call), generated from `seed`: frames at random, some windows sharing
// their frame (and some their title too) with the window opened before them by the same
// application, a few minimized, a few whose position reads as text; one application that
// never answers and one whose window list reads as text, on alternate seeds; and the
// records named (Screen Recording allowed) on odd seeds only.
class PacedListing : public DesktopTest,
                     public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    PacedListing() {
        const auto [seed, windows] = GetParam();
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        if (seed % 2 == 1)
            world.grant(Permission::screenRecording);
        const int applications = std::clamp(windows / 5, 1, 8);
        std::vector<std::int32_t> pids;
        for (int a = 0; a < applications; ++a) {
            SimApp app = World::makeApp("App " + std::to_string(a));
            if (a == 1 && seed % 2 == 0) {
                app.unresponsive = true;
                unresponsive = true;
            }
            if (a == 2 && seed % 3 == 0)
                app.mistypedAttributes = {std::string(ax::windows)};
            pids.push_back(world.launchApp(std::move(app)));
        }
        std::uniform_real_distribution<double> x(0, 1000), y(25, 600), w(200, 600), h(150, 400);
        std::uniform_int_distribution<int> die(0, 19);
        std::vector<std::optional<SimWindow>> lastOf(pids.size());
        for (int n = 0; n < windows; ++n) {
            const std::size_t app = static_cast<std::size_t>(random()) % pids.size();
            SimWindow window = World::makeWindow(pids[app], "Doc " + std::to_string(n),
                                                 Rect{x(random), y(random), w(random), h(random)});
            const int roll = die(random);
            if (lastOf[app] && roll < 4) {
                window.frame = lastOf[app]->frame;
                if (roll < 2)
                    window.title = lastOf[app]->title;
            }
            if (roll == 5)
                window.mistypedAttributes = {std::string(ax::position)};
            const bool minimize = roll == 6;
            lastOf[app] = window;
            const auto number = world.openWindow(std::move(window));
            if (minimize)
                world.setMinimized(number, true);
        }
    }

    SimRunLoop& loop() { return desktop.runLoop(); }

    // The listing in pieces, carried through; the pieces it took.
    std::pair<WindowListing, std::uint64_t> paced(ListedFrames frames) {
        std::optional<WindowListing> listed;
        const auto postsBefore = calls("RunLoop.post");
        Registration listing =
            accessor.listWindows(frames, [&](WindowListing l) { listed = std::move(l); });
        loop().runUntilIdle();
        EXPECT_TRUE(listed) << "the listing did not finish";
        return {listed.value_or(WindowListing{}), calls("RunLoop.post") - postsBefore + 1};
    }

    static void expectSameWindows(const std::vector<PlacedWindow>& got,
                                  const std::vector<PlacedWindow>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].window, want[i].window) << "window " << i;
            EXPECT_EQ(windowOf(got[i].element), windowOf(want[i].element)) << "window " << i;
        }
    }

    bool unresponsive = false;
};

TEST_P(PacedListing, FindsWhatTheWholeListingFindsHoldingTheThreadAPieceAtATime) {
    const auto whole = accessor.allWindows();
    const bool wholeComplete = accessor.lastListingComplete();
    const double wholeHold = loop().takeLongestStall();

    const auto [listing, pieces] = paced(ListedFrames::accessibility);
    const double longestPiece = loop().takeLongestStall();
    expectSameWindows(listing.windows, whole);
    EXPECT_EQ(listing.complete, wholeComplete);
    EXPECT_EQ(accessor.lastListingComplete(), wholeComplete);
    EXPECT_THAT(listing.unclaimed, IsEmpty());

    // A piece stops once it has used its budget: it holds the thread for the budget and
    // the one call that crossed it at most (a healthy application's longest answer, or the
    // timeout of one that does not answer).
    const double longestCall =
        unresponsive ? WindowAccessor::appTimeout : AnswerTimes::healthy(0).most();
    EXPECT_LE(longestPiece, PacedWork::defaultBudget + longestCall + 1e-9);
    if (wholeHold > 2 * (PacedWork::defaultBudget + longestCall)) {
        EXPECT_GT(pieces, 2u);
    }
}

TEST_P(PacedListing, WithTheListsFramesFindsTheSameWindowsAndHandsOnTheRecordsNoneTook) {
    const auto whole = accessor.allWindows();
    const auto records = listedWindows(platform);
    ASSERT_TRUE(records);

    const auto [listing, pieces] = paced(ListedFrames::windowList);
    (void)pieces;
    // Nothing moved: the list's bounds are the frames the applications give.
    expectSameWindows(listing.windows, whole);
    std::set<std::uint32_t> listed, unclaimed, all;
    for (const auto& placed : whole)
        listed.insert(placed.window.id);
    for (const auto& record : listing.unclaimed)
        unclaimed.insert(record.id);
    for (const auto& record : *records)
        all.insert(record.id);
    std::set<std::uint32_t> together = listed;
    together.insert(unclaimed.begin(), unclaimed.end());
    EXPECT_EQ(together, all);
    EXPECT_EQ(listed.size() + unclaimed.size(), all.size()) << "a record both taken and left";
}

INSTANTIATE_TEST_SUITE_P(Generated, PacedListing,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6),
                                            ::testing::Values(1, 12, 60, 300)));

// --- Changes while the listing is under way -------------------------------------------------

class PacedListingChanges : public DesktopTest {
protected:
    // Three applications of eight windows each, answering in their default times: far more
    // than one piece to list.
    PacedListingChanges() {
        for (int a = 0; a < 3; ++a) {
            const auto pid = launch("App " + std::to_string(a));
            for (int n = 0; n < 8; ++n)
                numbers.push_back(open(pid, "Doc " + std::to_string(a) + "." + std::to_string(n),
                                       {40.0 * n + 10, 30.0 * a + 40, 500, 400}));
        }
    }
    SimRunLoop& loop() { return desktop.runLoop(); }
    std::vector<std::uint32_t> numbers;
};

TEST_F(PacedListingChanges, DroppingTheHandleStopsTheListingAndAsksNothingMore) {
    bool done = false;
    Registration listing =
        accessor.listWindows(ListedFrames::accessibility, [&](WindowListing) { done = true; });
    ASSERT_FALSE(done) << "listed in one piece: nothing to stop";
    listing.reset();
    const auto callsBefore = calls("Accessibility.copyAttributeValue");
    loop().runUntilIdle();
    EXPECT_FALSE(done);
    EXPECT_EQ(calls("Accessibility.copyAttributeValue"), callsBefore);
}

TEST_F(PacedListingChanges, AWindowClosedOrMovedMidwayIsLeftOutAndTheRestListed) {
    std::optional<WindowListing> listed;
    Registration listing = accessor.listWindows(ListedFrames::accessibility,
                                                [&](WindowListing l) { listed = std::move(l); });
    ASSERT_FALSE(listed);
    // Windows of the application at the back, listed last: not asked yet.
    world.closeWindow(numbers[0]);
    Rect moved = frameOf(numbers[1]);
    moved.x += 100;
    world.moveWindow(numbers[1], moved);
    loop().runUntilIdle();
    ASSERT_TRUE(listed);
    std::set<std::uint32_t> ids;
    for (const auto& placed : listed->windows)
        ids.insert(placed.window.id);
    EXPECT_EQ(ids.size(), numbers.size() - 2);
    EXPECT_FALSE(ids.contains(numbers[0]));
    EXPECT_FALSE(ids.contains(numbers[1]));
}

TEST_F(PacedListingChanges, WithTheListsFramesAWindowTheSystemMovesKeepsItsPlaceThen) {
    const auto whole = accessor.allWindows();
    std::optional<WindowListing> listed;
    Registration listing = accessor.listWindows(ListedFrames::windowList,
                                                [&](WindowListing l) { listed = std::move(l); });
    ASSERT_FALSE(listed);
    // A window of the application at the back, listed last: not asked yet.
    const std::uint32_t pushed = numbers[0];
    const Rect then = frameOf(pushed);
    world.moveWindow(pushed, {700, 300, 500, 400});
    loop().runUntilIdle();
    ASSERT_TRUE(listed);
    const auto it = std::find_if(listed->windows.begin(), listed->windows.end(),
                                 [&](const PlacedWindow& p) { return p.window.id == pushed; });
    ASSERT_NE(it, listed->windows.end());
    EXPECT_EQ(it->window.frame, then);
    EXPECT_EQ(windowOf(it->element), pushed);
    // In the order of a listing with nothing moved: the windows of one application that
    // share a key are handed their placements in this order.
    ASSERT_EQ(listed->windows.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(listed->windows[i].window.id, whole[i].window.id) << "window " << i;
    EXPECT_THAT(listed->unclaimed, IsEmpty());
}

} // namespace
} // namespace gridmere::sim
