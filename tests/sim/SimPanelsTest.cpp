/*
 * Tests the simulated panels that Gridmere shows as its own windows. It checks how they join the
 * world's window list at their level, how pointer, click and key events reach their content views,
 * how alpha and layer animations advance with the run loop, and how they follow display changes
 * and their own destruction. ProbeView records each event it hears as text in its own top-left
 * coordinates. The Panels fixture puts a 200 × 100 panel on a 1440 × 900 display, so expected
 * strings and frames can be written out. Panels take frames from the bottom left while the world
 * reports them from the top left, and the tests convert between the two.
 */
#include "sim/SimAccessibility.hpp"
#include "support/CaseNames.hpp"
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gridmere::sim {
namespace {

using testsupport::PrintTo;

// A view that notes what it hears, in its own coordinates.
class ProbeView final : public View {
public:
    // Fills the fixture's 200 × 100 panel, so a point 10,20 into the panel reads 10,20 here.
    explicit ProbeView(bool firstMouse) : firstMouse_(firstMouse) { setFrame({0, 0, 200, 100}); }
    Size fittingSize() override { return {200, 100}; }
    void draw(Canvas&) override {}
    void mouseEntered(const MouseEvent& e) override { heard.push_back("entered " + where(e)); }
    void mouseMoved(const MouseEvent& e) override { heard.push_back("moved " + where(e)); }
    void mouseExited(const MouseEvent&) override { heard.push_back("exited"); }
    void mouseDown(const MouseEvent& e) override {
        heard.push_back("down " + where(e));
        clickCounts.push_back(e.clickCount);
    }
    // This answer decides whether a click that reaches the panel also reaches the view; the
    // PanelClick cases vary it.
    bool acceptsFirstMouse(const MouseEvent&) override { return firstMouse_; }
    bool keyDown(const KeyEvent& e) override {
        heard.push_back("key " + e.key);
        // Returns true for every key after recording it.
        return true;
    }
    std::vector<std::string> heard;
    std::vector<int> clickCounts;

private:
    // Truncated to whole points so expectations can be plain strings.
    static std::string where(const MouseEvent& e) {
        return std::to_string(static_cast<int>(e.location.x)) + "," +
               std::to_string(static_cast<int>(e.location.y));
    }
    bool firstMouse_;
};

// Keeps every PanelClass default; the key test below expects such a panel to become both key and
// main.
class KeyablePanel final : public PanelClass {};
// Refuses both key and main status.
class PassiveClass final : public PanelClass {
public:
    bool canBecomeKey() const override { return false; }
    bool canBecomeMain() const override { return false; }
};

class Panels : public SimDesktopTest {
protected:
    Panels() : SimDesktopTest("gridmere-sim-panels-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
    }

    // A 200 x 100 panel whose top-left corner is at 300,200 (accessibility coordinates).
    std::unique_ptr<Panel> panel(std::uint64_t style, std::shared_ptr<ProbeView> view,
                                 std::weak_ptr<const PanelClass> cls = {}) {
        // Bottom-left rect on a 900-high display: top = 900 − (600 + 100) = 200, giving the
        // top-left 300,200 the tests expect.
        auto p = desktop.panels().makePanel({300, 600, 200, 100}, style, BackingStore::buffered,
                                            false, std::move(cls));
        // The world reports this level as layer 101 in the tests below.
        p->setLevel(windowlevel::popUpMenu);
        p->setContentView(std::move(view));
        p->orderFrontRegardless();
        return p;
    }
    // Frontmost window's number; the tests call it right after showing a panel, when that is the
    // panel.
    std::uint32_t number() { return world.windows().front().number; }
    SimEvents& events() { return desktop.events(); }
    // Advances the run loop's time by seconds, running what falls due.
    void run(double seconds) { desktop.runLoop().runFor(seconds); }
};

TEST_F(Panels, AShownPanelIsAWindowOfGridmereAtItsLevelInFrontOfOthers) {
    auto view = std::make_shared<ProbeView>(true);
    auto p = panel(panelstyle::nonactivatingPanel, view);
    // A window opened later stays behind the panel's higher level.
    const auto mail = open(launch("Mail"), "Inbox", {250, 150, 400, 300});
    ASSERT_EQ(world.windows().size(), 2u);
    const SimWindow& front = world.windows().front();
    const auto panelNumber = front.number;
    EXPECT_EQ(front.pid, world.ownPid());
    EXPECT_EQ(front.layer, 101);
    // The world holds the top-left frame derived from the bottom-left rect given to makePanel.
    EXPECT_EQ(front.frame, (Rect{300, 200, 200, 100}));
    EXPECT_EQ(world.windows().back().number, mail);

    // 310,205 lies inside both the panel and Mail; the panel wins.
    const auto hit = world.hitTest({310, 205});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->window, panelNumber);
    EXPECT_EQ(hit->part, WindowPart::window); // no title bar, no buttons
    auto element = desktop.accessibility().copyElementAtPosition(
        desktop.accessibility().createSystemWide(), 310, 205);
    ASSERT_EQ(element.error, AXError::success);
    EXPECT_EQ(SimAccessibility::describe(element.element)->pid(), world.ownPid());

    // The window list reports the panel as the app's own window at layer 101, matching the world.
    const auto list = desktop.windowList().copyWindowInfo(windowlist::optionOnScreenOnly, 0);
    ASSERT_TRUE(list && list->asArray());
    const auto& record = *list->asArray()->front().asDictionary();
    EXPECT_EQ(record.at(windowlist::keyOwnerPID).asNumber(), world.ownPid());
    EXPECT_EQ(record.at(windowlist::keyLayer).asNumber(), 101);

    // Hidden, the panel leaves the world's window list, leaving only Mail.
    p->orderOut();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(world.windows().size(), 1u);
    p->orderFrontRegardless();
    EXPECT_EQ(world.windows().front().number, panelNumber) << "keeps its number";
}

TEST_F(Panels, ViewsHearThePointerInTheirOwnTopLeftCoordinatesAndMonitorsDoNot) {
    auto view = std::make_shared<ProbeView>(true);
    auto p = panel(panelstyle::nonactivatingPanel, view);
    int monitored = 0;
    // Watches moves and left presses bound for other applications, so it should not fire for those
    // going to the panel.
    const auto monitor =
        events().addGlobalMonitor(eventmask::mouseMoved | eventMaskBit(EventType::leftMouseDown),
                                  [&](EventRef) { ++monitored; });
    // 310,220 is 10,20 into the panel, so the view hears both entered and moved at 10,20.
    events().movePointer({310, 220});
    events().movePointer({320, 230});
    events().click();
    // 600,600 is outside the panel: the view hears exited, and this move is the one the monitor
    // counts.
    events().movePointer({600, 600});
    EXPECT_EQ(view->heard, (std::vector<std::string>{"entered 10,20", "moved 10,20", "moved 20,30",
                                                     "down 20,30", "exited"}));
    EXPECT_EQ(monitored, 1) << "only the move bound for another application";
}

TEST_F(Panels, APanelThatIgnoresTheMouseLetsClicksThroughToWhatLiesBeneath) {
    const auto editor = open(launch("Editor"), "Notes", {250, 150, 400, 300});
    auto view = std::make_shared<ProbeView>(true);
    auto p = panel(panelstyle::nonactivatingPanel, view);
    events().movePointer({310, 220});
    p->setIgnoresMouseEvents(true);
    EXPECT_TRUE(p->ignoresMouseEvents());
    // Once the panel ignores the mouse, this move yields only exited for the view.
    events().movePointer({320, 230});
    // Cleared so the click's first delivery is at the front.
    events().clearDeliveries();
    events().click();
    EXPECT_EQ(view->heard, (std::vector<std::string>{"entered 10,20", "moved 10,20", "exited"}));
    ASSERT_FALSE(events().deliveries().empty());
    EXPECT_EQ(events().deliveries().front().window, editor);
    const auto element = desktop.accessibility().copyElementAtPosition(
        desktop.accessibility().createSystemWide(), 320, 230);
    ASSERT_EQ(element.error, AXError::success);
    EXPECT_EQ(SimAccessibility::describe(element.element)->window(), editor);

    // Shown again, it still lets the mouse through until told otherwise.
    p->orderOut();
    p->orderFrontRegardless();
    // Reshowing keeps the ignore setting, so hit testing still finds the editor.
    EXPECT_EQ(world.hitTest({320, 230})->window, editor);
    p->setIgnoresMouseEvents(false);
    // Front is the panel again once it stops ignoring the mouse.
    EXPECT_EQ(world.hitTest({320, 230})->window, world.windows().front().number);
}

TEST_F(Panels, AMouseUpFollowsItsMouseDownAndBothWaitForABusyMainThread) {
    const auto editor = open(launch("Editor"), "Notes", {250, 150, 400, 300});
    auto view = std::make_shared<ProbeView>(true);
    auto p = panel(panelstyle::nonactivatingPanel, view);
    const auto own = number();
    events().movePointer({350, 250});

    // The panel goes on its mouse-down, as a popover does once a zone is chosen: the
    // mouse-up is still Gridmere's, not the window's now under the pointer.
    events().blockMainThread(0.4);
    const double before = desktop.runLoop().now();
    events().clearDeliveries();
    events().mouseDown();
    EXPECT_NEAR(desktop.runLoop().now() - before, 0.4, 1e-9)
        << "the click waited for Gridmere's main thread";
    ASSERT_FALSE(view->heard.empty());
    EXPECT_EQ(view->heard.back(), "down 50,50");
    // The panel goes between down and up; the up still goes to its window number and is marked
    // own.
    p->orderOut();
    events().mouseUp();
    ASSERT_EQ(events().deliveries().size(), 2u);
    EXPECT_EQ(events().deliveries()[1].window, own);
    EXPECT_TRUE(events().deliveries()[1].own);
    EXPECT_EQ(events().received(editor).mouseUp, 0u);

    // A press on the desktop is released on the desktop, whatever slid under the pointer.
    world.moveWindow(editor, {600, 500, 400, 300});
    events().movePointer({300, 300});
    events().mouseDown();
    // Back under the pointer before the release, which still goes to the desktop, the window that
    // got the press.
    world.moveWindow(editor, {250, 150, 400, 300});
    events().mouseUp();
    EXPECT_EQ(events().deliveries().back().window, 0u);
    EXPECT_EQ(events().received(editor).mouseDown, 0u);
    EXPECT_EQ(events().received(editor).mouseUp, 0u);
    // A fresh click now reaches the editor with both halves.
    events().click();
    EXPECT_EQ(events().received(editor).mouseDown, 1u);
    EXPECT_EQ(events().received(editor).mouseUp, 1u);
}

struct ClickCase {
    const char* what;
    std::uint64_t style;
    bool acceptsFirstMouse;
    bool viewGetsClick;
    bool activates;
};
// Each ClickCase clicks the panel's centre once.
class PanelClick : public Panels, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PanelClick, ActivatesAndDeliversAsAMacDoes) {
    const auto& c = GetParam();
    auto view = std::make_shared<ProbeView>(c.acceptsFirstMouse);
    auto p = panel(c.style, view);
    events().click(Point{350, 250});
    // True only if the last thing the view heard was a mouse-down.
    const bool got = !view->heard.empty() && view->heard.back().starts_with("down");
    EXPECT_EQ(got, c.viewGetsClick);
    EXPECT_EQ(world.activations().size(), c.activates ? 1u : 0u);
}

// Only titled panels activate on a click; in either style the view hears the down exactly when it
// accepts first mouse.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelClick,
    ::testing::Values(ClickCase{"non-activating, first mouse accepted",
                                panelstyle::nonactivatingPanel, true, true, false},
                      ClickCase{"non-activating, first mouse refused",
                                panelstyle::nonactivatingPanel, false, false, false},
                      ClickCase{"activating, first mouse refused: the click only activates",
                                panelstyle::titled, false, false, true},
                      ClickCase{"activating, first mouse accepted", panelstyle::titled, true, true,
                                true}));

TEST_F(Panels, OnlyAPanelWhoseClassAllowsItBecomesKeyAndTakesKeys) {
    const auto editor = open(launch("Editor"), "Notes", {100, 100, 400, 300});
    auto passiveClass = std::make_shared<PassiveClass>();
    auto passiveView = std::make_shared<ProbeView>(true);
    // The panel takes its class as a weak_ptr, so passiveClass stays alive in the test for as long
    // as the panel is used.
    auto passive = panel(panelstyle::nonactivatingPanel, passiveView, passiveClass);
    passive->makeKeyWindow();
    events().click(Point{350, 250});
    events().clearDeliveries();
    // With the passive panel refusing key status, the key goes to the editor.
    events().key("a");
    EXPECT_FALSE(passive->isKeyWindow());
    EXPECT_FALSE(desktop.panels().everKey());
    EXPECT_EQ(events().deliveries().front().window, editor);

    auto keyableClass = std::make_shared<KeyablePanel>();
    auto keyView = std::make_shared<ProbeView>(true);
    auto keyable = panel(panelstyle::nonactivatingPanel, keyView, keyableClass);
    keyable->makeKeyWindow();
    EXPECT_TRUE(keyable->isKeyWindow());
    // A class that allows both makes the panel main as well as key.
    EXPECT_TRUE(keyable->isMainWindow());
    events().key("b");
    EXPECT_EQ(keyView->heard.back(), "key b");
}

TEST_F(Panels, AlphaFollowsItsTimingCurveAndTheCompletionComesOnALaterTurn) {
    auto p = panel(panelstyle::nonactivatingPanel, std::make_shared<ProbeView>(true));
    p->setAlphaValue(0);
    int completions = 0;
    // Ease-in over 0.2 s from alpha 0 to 1; the completion is counted separately.
    p->animateAlpha(1, {0.2, TimingFunctionName::easeIn}, [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    run(0.1);
    // Halfway through the time, ease-in leaves alpha below the halfway value.
    EXPECT_LT(p->alphaValue(), 0.5); // ease-in: behind at half the time
    EXPECT_GT(p->alphaValue(), 0);
    EXPECT_EQ(completions, 0);
    run(0.1);
    EXPECT_EQ(p->alphaValue(), 1);
    EXPECT_EQ(completions, 1);

    // Even a group of no time completes later, never inside the call.
    p->animateAlpha(0.5, {0, TimingFunctionName::linear}, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(p->alphaValue(), 0.5);
    desktop.runLoop().runUntilIdle();
    EXPECT_EQ(completions, 2);
}

TEST_F(Panels, ALayerKeepsItsPlaceWhenAnchorAndPositionMoveTogetherAndAnimatesItsScale) {
    auto p = panel(panelstyle::nonactivatingPanel, std::make_shared<ProbeView>(true));
    p->setContentViewWantsLayer(true);
    Layer* layer = p->contentViewLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->frame(), (Rect{0, 0, 200, 100}));
    // The position stays at 0,0, so the origin becomes 0 − 0.5 × 200, 0 − 1.0 × 100 = −100,−100.
    layer->setAnchorPoint({0.5, 1.0});
    EXPECT_EQ(layer->frame(), (Rect{-100, -100, 200, 100})) << "the position stayed";
    // Moving the position by the anchor's offset puts the frame back at 0,0.
    layer->setPosition({100, 100});
    EXPECT_EQ(layer->frame(), (Rect{0, 0, 200, 100}));
    // Linear scale from 0.5 up to identity over 0.2 s; halfway through it reads 0.75.
    layer->addTransformAnimation(
        {Transform3D::scale(0.5, 0.5, 1), Transform3D::identity(), 0.2, TimingFunctionName::linear},
        "grow");
    run(0.1);
    const auto look = desktop.panels().look(number());
    ASSERT_TRUE(look);
    EXPECT_NEAR(look->scale, 0.75, 1e-9);
    // The layer's anchor 0.5,1.0 is the top centre measured from the bottom; the look reports it
    // y-down as 100,0.
    EXPECT_EQ(look->anchor, (Point{100, 0})) << "the top centre, y down";
    run(0.1);
    EXPECT_EQ(desktop.panels().look(number())->scale, 1);
}

// The window server counts clicks in runs: a left click within the double-click interval
// of the previous one and about where it was is its next click, whichever window either
// went to; a right click breaks the run.
TEST_F(Panels, ClicksAreCountedInRunsAsTheWindowServerCountsThem) {
    auto view = std::make_shared<ProbeView>(true);
    auto p = panel(panelstyle::nonactivatingPanel, view);
    const Point at{310, 205};
    struct Step {
        double after; // seconds since the previous click
        Point offset;
        bool rightFirst;
        int count;
    };
    // Trace: 0.2 s on gives 2, 0.5 s on gives 3, 0.6 s on restarts at 1; 3 points off then 2; 10
    // points further restarts at 1; the right click before the last left click restarts it at 1.
    const std::vector<Step> steps = {
        {0, {0, 0}, false, 1},   {0.2, {0, 0}, false, 2}, {0.5, {0, 0}, false, 3},
        {0.6, {0, 0}, false, 1}, {0.1, {3, 0}, false, 2}, {0.1, {13, 0}, false, 1},
        {0.1, {13, 0}, true, 1},
    };
    for (const auto& step : steps) {
        // Each step first advances simulated time by its after interval.
        run(step.after);
        const Point p{at.x + step.offset.x, at.y + step.offset.y};
        if (step.rightFirst)
            events().click(p, {.right = true});
        events().click(p);
    }
    std::vector<int> expected;
    for (const auto& step : steps)
        expected.push_back(step.count);
    // expected has one count per step, so the right click adds no entry to clickCounts.
    EXPECT_EQ(view->clickCounts, expected);
}

// A panel on a display that goes away is moved by the system like any window, and its
// frame says where it is now; shown again, it comes back there.
TEST_F(Panels, APanelMovedByTheSystemReportsWhereItIs) {
    world.attachDisplay(World::makeDisplay("Side", {1440, 0, 1920, 900}));
    // On the side display; bottom-left y 0 with height 875 gives top-left y 900 − 875 = 25.
    auto p = desktop.panels().makePanel({2400, 0, 960, 875}, panelstyle::nonactivatingPanel,
                                        BackingStore::buffered, false, {});
    p->setContentView(std::make_shared<ProbeView>(true));
    p->orderFrontRegardless();
    const auto panelNumber = number();
    ASSERT_EQ(world.findWindow(panelNumber)->frame, (Rect{2400, 25, 960, 875}));
    // Removing the display makes the world move the panel onto the built-in display.
    world.detachDisplay("Side");
    const Rect movedAX = world.findWindow(panelNumber)->frame;
    ASSERT_TRUE((Rect{0, 0, 1440, 900}).contains(movedAX.center()));
    // Converts back to bottom-left: y = 900 − maxY.
    const Rect movedCocoa{movedAX.minX(), 900 - movedAX.maxY(), movedAX.width, movedAX.height};
    EXPECT_EQ(p->frame(), movedCocoa);
    EXPECT_EQ(desktop.panels().look(panelNumber)->frameAX, movedAX);
    p->orderOut();
    // Hidden, the panel keeps the moved frame.
    EXPECT_EQ(p->frame(), movedCocoa);
    p->orderFrontRegardless();
    // Reshown, it returns where the system moved it.
    EXPECT_EQ(world.windows().front().frame, movedAX);
}

TEST_F(Panels, ADroppedPanelLeavesTheScreen) {
    auto p = panel(panelstyle::nonactivatingPanel, std::make_shared<ProbeView>(true));
    EXPECT_EQ(desktop.panels().panelCount(), 1u);
    // Destroying the panel removes its window and its count.
    p.reset();
    EXPECT_TRUE(world.windows().empty());
    EXPECT_EQ(desktop.panels().panelCount(), 0u);
}

} // namespace
} // namespace gridmere::sim
