#include "DesktopFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace gridmere::sim {
namespace {

class TrueZoom : public DesktopTest {
protected:
    std::int32_t app = launch("Editor");

    std::vector<std::uint32_t> remembered() {
        std::vector<std::uint32_t> order;
        for (const auto& window : accessor.zoomMemory().windows())
            order.push_back(windowOf(window));
        return order;
    }
    std::optional<Rect> savedFrame(std::uint32_t number) {
        // The window may be closed by now; its element still names it.
        const auto* saved = accessor.zoomMemory().find(
            std::make_shared<SimElement>(ElementKind::window, app, number));
        if (!saved)
            return std::nullopt;
        return saved->frame;
    }
    std::uint64_t writes() { return calls("Accessibility.setAttributeValue"); }
};

TEST_F(TrueZoom, ZoomsToTheVisibleFrameAndRestores) {
    const Rect original{100, 100, 800, 600};
    const auto w = open(app, "Notes.txt", original);

    EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), visibleFrame);
    EXPECT_THAT(remembered(), ::testing::ElementsAre(w));
    EXPECT_EQ(savedFrame(w), original);

    // A reference obtained anew, as the next click brings it, finds the same memory.
    EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), original);
    EXPECT_TRUE(accessor.zoomMemory().empty());
}

TEST_F(TrueZoom, AFrameRememberedOnADisplayThatWentComesBackOntoTheScreen) {
    world.attachDisplay(World::makeDisplay("Studio", {1440, 0, 1920, 1080}));
    const Rect studioVisible{1440, 25, 1920, 1055};
    const auto w = open(app, "Notes.txt", {2500, 500, 800, 1000});
    ASSERT_TRUE(accessor.trueZoom(element(w), studioVisible));
    world.detachDisplay("Studio"); // the system piles the window onto the built-in display
    world.moveWindow(w, visibleFrame);

    // Put back where it was, it would be on no screen: it keeps its width, is shrunk to
    // the screen's height and comes as near its old place as the screen allows.
    EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), (Rect{640, 25, 800, 875}));
    EXPECT_TRUE(accessor.zoomMemory().empty());
}

TEST_F(TrueZoom, VisibleFrameIsUsedUnrounded) {
    const auto w = open(app, "Notes.txt", {100, 100, 800, 600});
    const Rect fractional{0.5, 25.25, 1439.5, 874.75};
    EXPECT_TRUE(accessor.trueZoom(element(w), fractional));
    EXPECT_EQ(frameOf(w), fractional);
}

struct FillCase {
    const char* what;
    Rect frame;
    bool countsAsZoomed;
};

class NearlyFilling : public TrueZoom, public ::testing::WithParamInterface<FillCase> {};

TEST_P(NearlyFilling, WithinFourPointsCountsAsZoomed) {
    const auto& c = GetParam();
    const auto w = open(app, "Notes.txt", c.frame);
    const bool changed = accessor.trueZoom(element(w), visibleFrame);
    if (c.countsAsZoomed) {
        // Zoomed by someone else: nothing to go back to, so the application's own zoom
        // takes the click.
        EXPECT_FALSE(changed) << c.what;
        EXPECT_EQ(writes(), 0u) << c.what;
        EXPECT_EQ(frameOf(w), c.frame) << c.what;
    } else {
        EXPECT_TRUE(changed) << c.what;
        EXPECT_EQ(frameOf(w), visibleFrame) << c.what;
        EXPECT_EQ(savedFrame(w), c.frame) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(TrueZoom, NearlyFilling,
                         ::testing::Values(FillCase{"exactly filling", {0, 25, 1440, 875}, true},
                                           FillCase{"width 4 short", {0, 25, 1436, 875}, true},
                                           FillCase{
                                               "4 off on every measure", {4, 21, 1444, 871}, true},
                                           FillCase{"width 4.5 short", {0, 25, 1435.5, 875}, false},
                                           FillCase{"y 4.5 low", {0, 29.5, 1440, 875}, false},
                                           FillCase{"x 5 left", {-5, 25, 1440, 875}, false}));

TEST_F(TrueZoom, FixedWindowIsLeftAloneAndForgotten) {
    const Rect original{100, 100, 800, 600};
    const auto w = open(app, "Palette", original, [](SimWindow& sw) { sw.fixed = true; });
    EXPECT_FALSE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), original);
    EXPECT_TRUE(accessor.zoomMemory().empty());
}

TEST_F(TrueZoom, PartialMoveCountsAsChange) {
    // The application keeps its minimum size but moves: the window changed, and it can be
    // put back later.
    const Rect original{100, 100, 800, 600};
    const auto w = open(app, "Notes.txt", original, [](SimWindow& sw) {
        sw.minSize = Size{1600, 1000};
    });
    EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), Rect(0, 25, 1600, 1000));
    EXPECT_EQ(savedFrame(w), original);
}

TEST_F(TrueZoom, ClampedZoomGoesBackOnTheSecondClick) {
    // Wider than the screen at its smallest: the zoom is clamped, and the window ends far
    // more than 4 points off the visible frame. Where our own zoom left it still counts as
    // zoomed, so the second click goes back instead of zooming over the saved frame.
    const Rect original{-30, 100, 1500, 600};
    const auto w = open(app, "Wide", original, [](SimWindow& sw) { sw.minSize = Size{1500, 500}; });
    ASSERT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    const Rect clamped{0, 25, 1500, 875};
    ASSERT_EQ(frameOf(w), clamped);
    EXPECT_EQ(savedFrame(w), original);

    EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), original);
    EXPECT_TRUE(accessor.zoomMemory().empty());

    // Zoomed again and then moved by hand: no longer where the zoom left it, so the click
    // zooms from where it is now.
    ASSERT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    const Rect moved{-40, 60, 1500, 700};
    world.moveWindow(w, moved);
    EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), clamped);
    EXPECT_EQ(savedFrame(w), moved);
}

TEST_F(TrueZoom, RefusedRestoreForgetsTheSavedFrame) {
    const Rect original{100, 100, 800, 600};
    const auto w = open(app, "Notes.txt", original);
    ASSERT_TRUE(accessor.trueZoom(element(w), visibleFrame));
    world.findWindow(w)->fixed = true;

    EXPECT_FALSE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(frameOf(w), visibleFrame);
    EXPECT_TRUE(accessor.zoomMemory().empty());

    // From now on it is a zoomed window without a saved frame.
    world.findWindow(w)->fixed = false;
    const auto before = writes();
    EXPECT_FALSE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(frameOf(w), visibleFrame);
}

TEST_F(TrueZoom, UnreadableWindowIsNotTouched) {
    const auto w = open(app, "Notes.txt", {100, 100, 800, 600},
                        [](SimWindow& sw) { sw.mistypedAttributes.push_back("AXSize"); });
    EXPECT_FALSE(accessor.trueZoom(element(w), visibleFrame));
    EXPECT_EQ(writes(), 0u);
    EXPECT_TRUE(accessor.zoomMemory().empty());

    const auto gone = open(app, "Todo.txt", {50, 60, 500, 400});
    const auto e = element(gone);
    world.closeWindow(gone);
    EXPECT_FALSE(accessor.trueZoom(e, visibleFrame));
    EXPECT_TRUE(accessor.zoomMemory().empty());
}

TEST_F(TrueZoom, WindowMovedByHandAfterZoomIsZoomedAgainInPlace) {
    const auto a = open(app, "A", {100, 100, 800, 600});
    const auto b = open(app, "B", {200, 200, 600, 400});
    ASSERT_TRUE(accessor.trueZoom(element(a), visibleFrame));
    ASSERT_TRUE(accessor.trueZoom(element(b), visibleFrame));
    const Rect moved{300, 150, 700, 500};
    world.moveWindow(a, moved);

    EXPECT_TRUE(accessor.trueZoom(element(a), visibleFrame));
    EXPECT_EQ(frameOf(a), visibleFrame);
    EXPECT_EQ(savedFrame(a), moved);
    EXPECT_THAT(remembered(), ::testing::ElementsAre(a, b)) << "a keeps its place";

    EXPECT_TRUE(accessor.trueZoom(element(a), visibleFrame));
    EXPECT_EQ(frameOf(a), moved);
}

// With the memory full, zooming one more window makes room.
struct EvictCase {
    const char* what;
    std::vector<int> closed; // indices, in zoom order, of saved windows closed since
    int evicted;             // index of the saved window that makes room
};

class FullMemory : public TrueZoom {
protected:
    std::vector<std::uint32_t> fill() {
        std::vector<std::uint32_t> saved;
        for (int i = 0; i < 64; ++i) {
            const auto w = open(app, "Doc " + std::to_string(i), {100.0 + i, 100, 800, 600});
            EXPECT_TRUE(accessor.trueZoom(element(w), visibleFrame));
            saved.push_back(w);
        }
        EXPECT_EQ(accessor.zoomMemory().size(), 64u);
        return saved;
    }
};

class Eviction : public FullMemory, public ::testing::WithParamInterface<EvictCase> {};

TEST_P(Eviction, OldestClosedElseOldest) {
    const auto& c = GetParam();
    const auto saved = fill();
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 64; ++i)
        if (i != c.evicted)
            expected.push_back(saved[static_cast<std::size_t>(i)]);
    for (int i : c.closed)
        world.closeWindow(saved[static_cast<std::size_t>(i)]);

    const auto newcomer = open(app, "New", {120, 130, 500, 400});
    EXPECT_TRUE(accessor.trueZoom(element(newcomer), visibleFrame)) << c.what;

    expected.push_back(newcomer);
    EXPECT_EQ(remembered(), expected) << c.what;
    EXPECT_EQ(accessor.zoomMemory().size(), 64u) << c.what;
    EXPECT_FALSE(savedFrame(saved[static_cast<std::size_t>(c.evicted)])) << c.what;
}

INSTANTIATE_TEST_SUITE_P(TrueZoom, Eviction,
                         ::testing::Values(EvictCase{"all still open: the oldest", {}, 0},
                                           EvictCase{"two closed: the older of them", {40, 10}, 10},
                                           EvictCase{"the newest closed", {63}, 63}));

TEST_F(FullMemory, KnownWindowEvictsNothing) {
    const auto saved = fill();
    world.moveWindow(saved[5], {10, 40, 300, 200});
    const auto order = remembered();

    EXPECT_TRUE(accessor.trueZoom(element(saved[5]), visibleFrame));
    EXPECT_EQ(remembered(), order);
    EXPECT_EQ(savedFrame(saved[5]), Rect(10, 40, 300, 200));
}

TEST_F(FullMemory, RefusedZoomOfNewcomerStillEvicts) {
    // Room is made before the window is asked to move; the refusal then leaves one free
    // place.
    const auto saved = fill();
    const auto fixed =
        open(app, "Palette", {120, 130, 500, 400}, [](SimWindow& sw) { sw.fixed = true; });
    EXPECT_FALSE(accessor.trueZoom(element(fixed), visibleFrame));
    EXPECT_EQ(accessor.zoomMemory().size(), 63u);
    EXPECT_FALSE(savedFrame(saved[0]));
    EXPECT_FALSE(savedFrame(fixed));
}

} // namespace
} // namespace gridmere::sim
