/*
 * Checks ScreenGeometry's conversions between top-left-origin AX rectangles and bottom-left-origin
 * Cocoa rectangles on a simulated desktop, along with its choice of screen under a point, its
 * visible frames and its display UUID lookup. Each test attaches displays to the simulated world,
 * then queries the geometry member, which was built from the desktop's screen and display services
 * before any display was attached. The flip pivots on the height H of the screen at the origin, so
 * most expected values follow from y' = H − (y + h).
 */
#include "core/ScreenGeometry.hpp"

#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace gridmere {
namespace {

// Screen geometry over the simulated desktop's screens, which flip their Cocoa frames
// the way the system does.
class ScreenGeometryTest : public sim::SimDesktopTest {
protected:
    ScreenGeometryTest() : SimDesktopTest("gridmere-core-geometry-unused") {}

    // Attaches a display made by the simulated world and returns its id, which ScreenUnderPoint
    // uses to map screens back to names.
    DisplayID attach(const char* name, Rect bounds) {
        return world.attachDisplay(sim::World::makeDisplay(name, bounds));
    }

    // Built before any test body runs; the tests expect its answers to follow displays attached
    // afterwards.
    ScreenGeometry geometry{desktop.screens(), desktop.displays()};
};

TEST_F(ScreenGeometryTest, PrimaryIsFoundByItsOriginNotByItsPlaceInTheList) {
    attach("Side", {1920, 0, 1280, 800}); // listed first
    attach("Main", {0, 0, 1920, 1080});
    // Flipped about Main's 1080, not the first screen's 800.
    EXPECT_EQ(geometry.cocoaRectFromAX({0, 0, 100, 100}), (Rect{0, 980, 100, 100}));
    // Worked: 1080 − (280 + 800) = 0, which takes Side's Cocoa frame back to its AX top edge.
    EXPECT_EQ(geometry.axRectFromCocoa({1920, 280, 1280, 800}), (Rect{1920, 0, 1280, 800}));
}

TEST_F(ScreenGeometryTest, WithoutAScreenAtTheOriginTheFirstScreenIsTaken) {
    attach("Left", {-1280, 0, 1280, 800});
    attach("Other", {-1280, 800, 1280, 1024});
    // Neither screen starts at (0, 0), so Left, listed first, gives H = 800: 800 − (0 + 10) = 790.
    EXPECT_EQ(geometry.axRectFromCocoa({0, 0, 10, 10}), (Rect{0, 790, 10, 10}));
}

TEST_F(ScreenGeometryTest, FlipsAboutThePrimaryHeight) {
    attach("Main", {0, 0, 1440, 900});
    attach("Above", {0, -1080, 1920, 1080});
    EXPECT_EQ(geometry.axRectFromCocoa({0, 0, 1440, 900}), (Rect{0, 0, 1440, 900}));
    // Above lies wholly at negative AX y: 900 − (900 + 1080) = −1080.
    EXPECT_EQ(geometry.axRectFromCocoa({0, 900, 1920, 1080}), (Rect{0, -1080, 1920, 1080}));
    // The screen of the display above reports exactly that Cocoa frame.
    const auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    // The simulated screen for Above carries the flipped frame: 900 − (−1080 + 1080) = 900.
    EXPECT_EQ(screens[1].frame, (Rect{0, 900, 1920, 1080}));
    EXPECT_EQ(geometry.axRectFromCocoa(screens[1].frame), (Rect{0, -1080, 1920, 1080}));
    const Rect r{12.5, -700, 640, 480};
    // A fractional x and a negative y survive both flips unchanged, so the two conversions are
    // inverses.
    EXPECT_EQ(geometry.axRectFromCocoa(geometry.cocoaRectFromAX(r)), r);
}

TEST_F(ScreenGeometryTest, WithoutScreensThePrimaryHeightIsZero) {
    // With no screens H is 0, so y' = −(10 + 30) = −40; the conversion still answers rather than
    // failing.
    EXPECT_EQ(geometry.axRectFromCocoa({5, 10, 20, 30}), (Rect{5, -40, 20, 30}));
    EXPECT_EQ(geometry.screenContainingAX({0, 0}), std::nullopt);
}

TEST_F(ScreenGeometryTest, VisibleFrameLeavesOutEachDisplaysMenuBar) {
    attach("Main", {0, 0, 1440, 900});
    attach("Left", {-1439, 0, 1439, 900});
    const auto screens = desktop.screens().screens();
    // On Main and on Left alike, the expected frames start 25 points lower and are 25 shorter than
    // the full 900-point screens.
    EXPECT_EQ(geometry.visibleFrameAX(screens[0]), (Rect{0, 25, 1440, 875}));
    EXPECT_EQ(geometry.visibleFrameAX(screens[1]), (Rect{-1439, 25, 1439, 875}));
}

struct EdgeCase {
    const char* name;
    Point point;
    const char* screen; // null: no screen
};
std::ostream& operator<<(std::ostream& os, const EdgeCase& c) {
    return os << c.name;
}

class ScreenUnderPoint : public ScreenGeometryTest,
                         public ::testing::WithParamInterface<EdgeCase> {};

// Screens are half-open: a point on a screen's left or top edge is inside it, one on its right or
// bottom edge is not, and a point under no screen gives nullopt.
TEST_P(ScreenUnderPoint, MinimumEdgesInsideMaximumEdgesOutside) {
    const auto& c = GetParam();
    const std::map<DisplayID, std::string> names{
        {attach("Main", {0, 0, 1440, 900}), "Main"},
        {attach("Right", {1440, 0, 1920, 1080}), "Right"},
        {attach("Below", {0, 900, 1440, 900}), "Below"},
    };
    const auto screen = geometry.screenContainingAX(c.point);
    if (!c.screen) {
        EXPECT_EQ(screen, std::nullopt);
        return;
    }
    ASSERT_TRUE(screen);
    // The matched screen is identified through its device description's screen number, which the
    // test casts back to the DisplayID that attach returned.
    const auto id = screen->deviceDescription.at(screenkeys::screenNumber).asInteger();
    EXPECT_EQ(names.at(static_cast<DisplayID>(id.value())), c.screen);
}

INSTANTIATE_TEST_SUITE_P(Edges, ScreenUnderPoint,
                         ::testing::Values(EdgeCase{"TopLeftCorner", {0, 0}, "Main"},
                                           EdgeCase{"LeftEdgeOfRight", {1440, 500}, "Right"},
                                           EdgeCase{"JustLeftOfRight", {1439.999, 500}, "Main"},
                                           EdgeCase{"TopEdgeOfBelow", {700, 900}, "Below"},
                                           EdgeCase{"BottomEdgeOfRight", {2000, 1080}, nullptr},
                                           EdgeCase{"LeftOfEverything", {-0.001, 10}, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenGeometryTest, DisplayUuidComesThroughTheScreenNumber) {
    attach("Main", {0, 0, 1440, 900});
    auto unnumbered = sim::World::makeDisplay("Unnumbered", {1440, 0, 800, 600});
    // Without a screen number the screen cannot be matched to its display, so no UUID comes back
    // even though the display has one.
    unnumbered.hasScreenNumber = false;
    world.attachDisplay(unnumbered);
    auto anonymous = sim::World::makeDisplay("Anonymous", {2240, 0, 800, 600});
    // This display keeps its screen number but has no UUID to report.
    anonymous.uuid.reset();
    world.attachDisplay(anonymous);

    const auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(geometry.displayUUID(screens[0]), sim::World::uuidForName("Main"));
    EXPECT_EQ(geometry.displayUUID(screens[1]), std::nullopt);
    EXPECT_EQ(geometry.displayUUID(screens[2]), std::nullopt);
}

} // namespace
} // namespace gridmere
