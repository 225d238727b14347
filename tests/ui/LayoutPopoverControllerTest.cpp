/*
 * Tests LayoutPopoverController on a simulated desktop. The tests cover where show places the 328
 * × 156 panel around a button, how polling the pointer hides it, its fade and growth, replacing
 * and hiding, clicks that leave focus with the window beneath, the periodic button check, and the
 * panel's refusal of key and main. The Popover fixture creates the controller from the simulated
 * platform. It records each choice, with whether the controller still reported a state at that
 * moment. It also converts between the controller's Cocoa frame (y up) and accessibility
 * coordinates (y down) on the 900-point-tall built-in display. Time advances only through run,
 * which drives the simulated run loop.
 */
#include "ui/LayoutPopoverController.hpp"

#include "support/CaseNames.hpp"
#include "support/SimDesktop.hpp"
#include "ui/TestLayouts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::sim {
namespace {

using testsupport::PrintTo;

// A green button in the middle of the built-in display: 248,157 to 262,171.
constexpr Rect button{248, 157, 14, 14};
// On the built-in display, far from where the popover is placed for `button`.
constexpr Point away{1000, 800};

class Popover : public SimDesktopTest {
protected:
    Popover() : SimDesktopTest("gridmere-popover-tests") {}

    void attachBuiltIn() { world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900})); }

    // Defaults to the green button. The callback checks for a state when the choice arrives, and
    // the click test expects none.
    void show(const Rect& near = button) {
        popover->show(near, testsupport::testLayouts(), [this](const SnapLayout& layout, int zone) {
            // The popover is already on its way out when the choice arrives.
            heldWhenSelected = popover && popover->state().has_value();
            selected.emplace_back(layout.id, zone);
        });
    }
    void pointer(Point p) { desktop.events().movePointer(p); }
    void run(double seconds) { desktop.runLoop().runFor(seconds); }
    bool shown() const { return popover->state().has_value(); }
    // None while nothing is shown, including during a fade-out after hide.
    std::optional<Rect> frameCocoa() const {
        const auto state = popover->state();
        if (!state)
            return std::nullopt;
        return state->frameCocoa;
    }
    // The popover's frame in accessibility coordinates on the built-in display.
    Rect frameAX() const {
        const Rect f = *frameCocoa();
        return {f.minX(), 900 - f.maxY(), f.absWidth(), f.absHeight()};
    }
    // The popover shown and faded in for the green button of an editor's window, which lies
    // beneath it; the window's number.
    std::uint32_t showOverEditor() {
        attachBuiltIn();
        const auto editor = open(launch("Editor"), "Notes", {200, 150, 800, 600});
        show();
        run(0.2);
        return editor;
    }
    // Halves is the second miniature; its right zone starts 46 points into it.
    Point halvesRightZone() const {
        // Halves sits at (118, 14) in the grid, and local (60, 20) is in its right zone because 60
        // ≥ 46.
        return {frameAX().minX() + 118 + 60, frameAX().minY() + 14 + 20};
    }

    // Created with the fixture, before any display is attached, so each test attaches its displays
    // before calling show.
    std::shared_ptr<LayoutPopoverController> popover =
        LayoutPopoverController::create(desktop.platform());
    std::vector<std::pair<std::string, int>> selected;
    std::optional<bool> heldWhenSelected;
};

// --- Placement ----------------------------------------------------------------------

struct PlacementCase {
    const char* what;
    std::vector<SimDisplay> displays;
    Rect button;
    // The expected frame origin in Cocoa coordinates; the button is given in accessibility
    // coordinates.
    Point origin; // Cocoa
};
SimDisplay display(const char* name, Rect bounds) {
    return World::makeDisplay(name, bounds); // 25-point menu bar, no Dock
}
const SimDisplay builtIn = display("Built-in", {0, 0, 1440, 900});

class PopoverPlacement : public Popover, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PopoverPlacement, IsCentredOnTheButtonKeptOnItsScreenAndLeavesTheButtonClear) {
    const auto& c = GetParam();
    for (const auto& d : c.displays)
        world.attachDisplay(d);
    show(c.button);
    ASSERT_TRUE(frameCocoa());
    EXPECT_EQ(*frameCocoa(), (Rect{c.origin, {328, 156}}));
    // Whatever the screen, a click on the middle of the button reaches the button.
    const Rect anchor = *popover->anchorCocoa();
    EXPECT_FALSE(frameCocoa()->contains(anchor.center()));
    const auto overlap = frameCocoa()->intersection(anchor);
    EXPECT_LE(overlap ? overlap->height : 0, 4);
}

// The panel is centred on the button, so its x is 255 − 164 = 91. Its edge overlaps the button by
// 4 points, and x is kept 4 points inside the visible frame: 1440 − 328 − 4 = 1108. Near the
// bottom, a button at 880 to 894 puts the panel above it, bottom edge at 884, so Cocoa y = 900 −
// 884 = 16. On the 800 × 300 display, below would leave 140 points and above 129 past the 25-point
// menu bar, so the panel goes below, ending at 316 (y = −16). Where the two bounds cross, 300 −
// 332 = −32 wins over 4.
INSTANTIATE_TEST_SUITE_P(
    Popover, PopoverPlacement,
    ::testing::Values(
        PlacementCase{
            "centred, top edge 4 points above the button's bottom", {builtIn}, button, {91, 577}},
        PlacementCase{"near the left edge: V.minX + 4", {builtIn}, {0, 300, 14, 14}, {4, 434}},
        PlacementCase{
            "near the right edge: V.maxX - w - 4", {builtIn}, {1430, 300, 14, 14}, {1108, 434}},
        PlacementCase{"near the bottom: above the button, its bottom edge 4 points below the "
                      "button's top",
                      {builtIn},
                      {600, 880, 14, 14},
                      {443, 16}},
        PlacementCase{"a title bar 100 points above the bottom: above the button",
                      {builtIn},
                      {248, 807, 14, 14},
                      {91, 89}},
        PlacementCase{"room neither way, more below: below, hanging off the screen rather "
                      "than over the button",
                      {display("Short", {0, 0, 800, 300})},
                      {100, 150, 14, 14},
                      {4, -16}},
        PlacementCase{"room neither way, more above: above, past the top margin rather than "
                      "over the button",
                      {display("Short", {0, 0, 800, 250})},
                      {100, 180, 14, 14},
                      {4, 66}},
        PlacementCase{"too wide: the upper bound wins",
                      {display("Narrow", {0, 0, 300, 600})},
                      {100, 100, 14, 14},
                      {-32, 334}},
        PlacementCase{"a button on the second display is kept on that display",
                      {builtIn, display("Right", {1440, 0, 1280, 800})},
                      {2710, 300, 14, 14},
                      {2388, 434}},
        PlacementCase{"a button on no screen: the main screen's visible frame",
                      {builtIn},
                      {5000, 5000, 14, 14},
                      {1108, 4}},
        PlacementCase{"no screen at all: unclamped", {}, button, {91, -323}}));

// --- Hiding on its own --------------------------------------------------------------

TEST_F(Popover, WithThePointerNeverInsideItHidesOneSecondAfterTheFirstPollFindsItOutside) {
    // The pointer never enters. The first poll, 0.05 s after showing, finds it outside, and the
    // hide comes at a poll between 1.0 and 1.05 s later. So 1.04 s in, the popover is still shown,
    // and by 1.11 s it is hidden with polling stopped.
    attachBuiltIn();
    pointer(away);
    show();
    // The first poll is 0.05 s after showing; the hide comes at a poll between 1.0 and
    // 1.05 s after it.
    run(0.05 + 1.0 - 0.01);
    EXPECT_TRUE(shown());
    run(0.07);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(popover->polling());
}

// After the pointer has entered, leaving starts a one-third-second grace: the popover is still up
// 0.29 s after leaving and gone by 0.36 s.
TEST_F(Popover, OnceThePointerHasBeenInsideLeavingHidesItAfterAThirdOfASecond) {
    attachBuiltIn();
    pointer(away);
    show();
    pointer({frameAX().midX(), frameAX().midY()});
    run(0.06);
    EXPECT_TRUE(popover->hasEntered());
    pointer(away);
    run(0.29);
    EXPECT_TRUE(shown());
    run(0.07);
    EXPECT_FALSE(shown());
}

// Coming back inside cancels the first grace. The second departure then needs its own third of a
// second, so the popover survives 0.45 s after the first departure and is gone 0.37 s after the
// second.
TEST_F(Popover, ReturningWithinTheGraceStartsAFreshOne) {
    attachBuiltIn();
    show();
    const Point inside{frameAX().midX(), frameAX().midY()};
    pointer(inside);
    run(0.06);
    pointer(away);
    run(0.2);
    pointer(inside);
    run(0.1);
    pointer(away);
    // 0.45 s after the first departure, 0.15 s after the second.
    run(0.15);
    EXPECT_TRUE(shown());
    run(0.22);
    EXPECT_FALSE(shown());
}

// (255, 164) lies on the button (248 to 262, 157 to 171). It counts as having entered, and keeps
// the popover up for ten seconds.
TEST_F(Popover, APointerRestingOnTheButtonKeepsItUp) {
    attachBuiltIn();
    show();
    pointer({255, 164});
    run(10);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(popover->hasEntered());
}

struct EdgeCase {
    const char* what;
    double inset; // how far inside the panel's left edge, points
    bool inside;
};
class PopoverEdge : public Popover, public ::testing::WithParamInterface<EdgeCase> {};

// The outermost four points of the frame count as outside: 3.9 points in is outside and 4 points
// in is inside.
TEST_P(PopoverEdge, TheOutermostFourPointsCountAsOutside) {
    attachBuiltIn();
    show();
    // Half-way down the left edge, away from the button.
    pointer({frameAX().minX() + GetParam().inset, frameAX().midY()});
    EXPECT_EQ(popover->isPointerInside(), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Popover, PopoverEdge,
                         ::testing::Values(EdgeCase{"2 points in", 2, false},
                                           EdgeCase{"3.9 points in", 3.9, false},
                                           EdgeCase{"4 points in", 4, true},
                                           EdgeCase{"the middle", 164, true},
                                           EdgeCase{"outside", -1, false}));

// The popover's top is at y 167, so y 169 is in its outer band. That band counts as inside only
// over the button (x 248 to 262). Before show and after hide nothing counts, even on the button.
TEST_F(Popover, TheButtonCountsAsInsideWhereItOverlapsTheEdgeAndNothingCountsWhenHidden) {
    attachBuiltIn();
    EXPECT_FALSE(popover->isPointerInside());
    show();
    pointer({250, 169}); // on the button, within the popover's top 4 points
    EXPECT_TRUE(popover->isPointerInside());
    pointer({200, 169}); // beside the button, within the top 4 points
    EXPECT_FALSE(popover->isPointerInside());
    pointer({200, 173}); // beside it, 6 points in
    EXPECT_TRUE(popover->isPointerInside());
    popover->hide();
    pointer({250, 169});
    EXPECT_FALSE(popover->isPointerInside());
}

// --- Showing and hiding -------------------------------------------------------------

TEST_F(Popover, FadesAndGrowsInFromTheTopCentre) {
    attachBuiltIn();
    show();
    const auto look = [&] { return *desktop.panels().look(world.windows().front().number); };
    EXPECT_EQ(look().alpha, 0);
    EXPECT_NEAR(look().scale, 0.94, 1e-12);
    EXPECT_EQ(look().anchor, (Point{164, 0}));
    EXPECT_EQ(look().contentFrame, (Rect{0, 0, 328, 156}));
    run(0.08);
    EXPECT_GT(look().alpha, 0.5); // ease-out: past half at half the time
    EXPECT_LT(look().alpha, 1);
    EXPECT_GT(look().scale, 0.97);
    run(0.08);
    EXPECT_EQ(look().alpha, 1);
    EXPECT_EQ(look().scale, 1);
}

// A panel placed above its button grows from its bottom centre, (164, 156).
TEST_F(Popover, AboveItsButtonItGrowsFromTheBottomCentre) {
    attachBuiltIn();
    show({248, 807, 14, 14});
    const auto look = *desktop.panels().look(world.windows().front().number);
    EXPECT_EQ(look.anchor, (Point{164, 156}));
    EXPECT_EQ(look.contentFrame, (Rect{0, 0, 328, 156}));
}

// The second show replaces the first panel at once rather than fading it out. The new panel is
// centred on the new button, 607 − 164 = 443, and starts again at alpha 0; only one panel exists.
TEST_F(Popover, ShowWhileShownReplacesThePanelAtOnce) {
    attachBuiltIn();
    show();
    run(0.2);
    show({600, 300, 14, 14});
    const auto panels = desktop.panels().visiblePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].frameAX.minX(), 607 - 164);
    EXPECT_EQ(panels[0].alpha, 0);
    EXPECT_EQ(desktop.panels().panelCount(), 1u);
}

// hide clears the state at once while the old panel keeps fading. When that fade ends after the
// newer show, it must remove only the old panel: the new one stays up at full alpha and is the
// only panel left.
TEST_F(Popover, AFadeThatEndsAfterANewerShowLeavesTheNewerPopoverAlone) {
    attachBuiltIn();
    show();
    run(0.2);
    popover->hide();
    EXPECT_FALSE(shown());
    run(0.05);
    EXPECT_EQ(desktop.panels().visiblePanels().size(), 1u); // still fading
    show({600, 300, 14, 14});
    run(0.2);
    const auto panels = desktop.panels().visiblePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].frameAX.minX(), 607 - 164);
    EXPECT_EQ(panels[0].alpha, 1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(desktop.panels().panelCount(), 1u); // the faded one is gone
}

// Hiding with nothing shown creates no panel and leaves no anchor.
TEST_F(Popover, HideWithNothingShownClearsTheAnchorOnly) {
    attachBuiltIn();
    popover->hide();
    EXPECT_FALSE(shown());
    EXPECT_EQ(popover->anchorCocoa(), std::nullopt);
    EXPECT_EQ(desktop.panels().panelCount(), 0u);
}

// The click's choice arrives with no state left (held is false). No application is activated, the
// panel never becomes key or main, and typing still reaches the editor. The fade-out takes 0.12 s,
// after which the panel itself is gone.
TEST_F(Popover, TheFirstClickChoosesAZoneWithoutActivatingGridmereOrTakingFocus) {
    const auto editor = showOverEditor();
    desktop.events().click(halvesRightZone());
    EXPECT_THAT(selected, ::testing::ElementsAre(std::pair<std::string, int>{"halves", 1}));
    EXPECT_EQ(heldWhenSelected, false);
    EXPECT_TRUE(world.activations().empty());
    EXPECT_FALSE(desktop.panels().everKey());
    EXPECT_FALSE(desktop.panels().everMain());
    // Keys still go to the window whose button was hovered.
    desktop.events().clearDeliveries();
    desktop.events().key("a");
    EXPECT_EQ(desktop.events().deliveries().front().window, editor);
    // The popover fades out over 0.12 s and is gone with its views.
    run(0.13);
    EXPECT_TRUE(desktop.panels().visiblePanels().empty());
    EXPECT_EQ(desktop.panels().panelCount(), 0u);
}

// While the first click's fade-out is still showing the panel, a second click on the same point
// reaches the editor's window, not gridmere, and chooses nothing more.
TEST_F(Popover, TheSecondClickOfADoubleClickGoesPastTheFadingPopover) {
    const auto editor = showOverEditor();
    const Point target = halvesRightZone();
    desktop.events().click(target);
    run(0.05);
    ASSERT_EQ(desktop.panels().visiblePanels().size(), 1u) << "still fading out";
    desktop.events().clearDeliveries();
    desktop.events().click(target);
    EXPECT_THAT(selected, ::testing::ElementsAre(std::pair<std::string, int>{"halves", 1}));
    ASSERT_FALSE(desktop.events().deliveries().empty());
    EXPECT_EQ(desktop.events().deliveries().front().window, editor);
    EXPECT_FALSE(desktop.events().deliveries().front().own);
}

// A click outside the popover hides it without choosing, and removes the event monitor that saw
// the click.
TEST_F(Popover, AClickInAnotherApplicationTakesItAway) {
    showOverEditor();
    desktop.events().click(Point{700, 600});
    EXPECT_FALSE(shown());
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(desktop.events().monitorCount(), 0u) << "the monitor went with the popover";
}

// The pointer rests on the button, so only the button check can hide the popover here. The check
// runs on the fourth poll, then every fourth, and stops once the popover is hidden. The choice
// callback is empty, since nothing is chosen.
TEST_F(Popover, TheButtonIsAskedOnEveryFourthPollAndItsLossTakesThePopoverAway) {
    attachBuiltIn();
    pointer(button.center()); // which alone would keep the popover up
    int asked = 0;
    bool there = true;
    popover->show(button, testsupport::testLayouts(), {}, [&] {
        ++asked;
        return there;
    });
    run(4 * LayoutPopoverController::pollInterval - 0.01);
    EXPECT_EQ(asked, 0);
    run(0.02);
    EXPECT_EQ(asked, 1);
    run(4 * LayoutPopoverController::pollInterval);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(shown());
    there = false;
    run(4 * LayoutPopoverController::pollInterval);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(shown());
    run(1);
    EXPECT_EQ(asked, 3) << "nothing is asked while nothing is shown";
}

// Between miniatures (grid x 112) the state names neither a layout nor a zone.
TEST_F(Popover, ItsStateNamesTheLayoutAndZoneUnderThePointer) {
    attachBuiltIn();
    show();
    run(0.2);
    const Rect frame = frameAX();
    // Halves is the second miniature; its right zone starts 46 points into it.
    pointer({frame.minX() + 118 + 60, frame.minY() + 14 + 20});
    auto state = popover->state();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->alpha, 1);
    EXPECT_EQ(state->hoveredLayout, "halves");
    EXPECT_EQ(state->hoveredZone, 1);
    pointer({frame.minX() + 112, frame.minY() + 40}); // between two miniatures
    state = popover->state();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->hoveredLayout, std::nullopt);
    EXPECT_EQ(state->hoveredZone, std::nullopt);
}

// A PassivePanel with the controller's style mask refuses to become key even when asked directly,
// and never becomes main. The popover's panel is checked to float at level 101.
TEST_F(Popover, ThePanelRefusesKeyAndMainWhenAskedAndFloatsAtThePopUpMenuLevel) {
    attachBuiltIn();
    auto passive =
        PassivePanel::make(desktop.platform().panels, {0, 0, 100, 100},
                           LayoutPopoverController::styleMask, BackingStore::buffered, false);
    auto& panel = passive->panel();
    panel.orderFrontRegardless();
    panel.makeKeyWindow();
    EXPECT_FALSE(panel.isKeyWindow());
    EXPECT_FALSE(panel.isMainWindow());
    panel.orderOut();
    show();
    const auto panels = desktop.panels().visiblePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].level, 101);
}

// The grid is held through its hosting view while the controller is dropped. Dropping it removes
// the panel and its poll timer, yet an action on the held grid still reaches the caller's
// callback, as ("fill", 0).
TEST_F(Popover, ASelectionAfterTheControllerIsGoneStillReachesTheCaller) {
    attachBuiltIn();
    show();
    // Held as assistive technology holds an element it is about to act on.
    const auto content = desktop.panels().visibleContent();
    ASSERT_EQ(content.size(), 1u);
    ASSERT_EQ(desktop.runLoop().timerCount(), 1u); // the poll
    popover.reset();
    EXPECT_TRUE(desktop.panels().visiblePanels().empty());
    EXPECT_EQ(desktop.runLoop().timerCount(), 0u) << "the poll went with the controller";
    auto& host = dynamic_cast<FirstMouseHostingView&>(*content[0]);
    auto& grid = dynamic_cast<LayoutGridView&>(host.root());
    EXPECT_TRUE(grid.miniatures()[0]->performAccessibilityAction("Snap to zone 1"));
    EXPECT_THAT(selected, ::testing::ElementsAre(std::pair<std::string, int>{"fill", 0}));
}

} // namespace
} // namespace gridmere::sim
