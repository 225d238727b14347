#include "sim/SystemSettings.hpp"
#include "support/SimDesktop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace gridmere::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using titlebar::Button;

// A built-in display, a second one above it (so Cocoa and accessibility y differ by more
// than a flip of one screen), an application window and one of Gridmere's own.
class SimEventsTest : public SimDesktopTest {
protected:
    SimEventsTest() : SimDesktopTest("gridmere-sim-events-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        world.attachDisplay(World::makeDisplay("Above", {0, -1080, 1920, 1080}));
        app = launch("Notes");
        notes = open(app, "Notes", {100, 100, 600, 400});
        own = open(world.ownPid(), "Panel", {900, 100, 300, 200});
    }

    Point buttonCentre(std::uint32_t number, Button b) {
        return titlebar::buttonFrame(world.findWindow(number)->frame, b).center();
    }

    // Records what a global monitor sees, and when.
    struct Seen {
        EventType type;
        Point location;
        double time;
    };
    void watch(EventMask mask) {
        monitors.push_back(events.addGlobalMonitor(mask, [this](EventRef e) {
            const auto* sim = dynamic_cast<const SimEvent*>(e);
            seen.push_back({sim->type, events.eventGetLocation(e), desktop.runLoop().now()});
        }));
    }

    SimEvents& events = desktop.events();
    std::int32_t app = 0;
    std::uint32_t notes = 0;
    std::uint32_t own = 0;
    std::vector<Seen> seen;
    std::vector<Registration> monitors;
};

TEST_F(SimEventsTest, ThePointerIsInBothCoordinateSpaces) {
    events.movePointer({300, -500});
    EXPECT_EQ(events.mouseLocation(), (Point{300, 1400})); // flipped about the primary's 900
    EXPECT_EQ(world.pointer(), (Point{300, -500}));
}

TEST_F(SimEventsTest, GlobalMonitorsSeeOnlyEventsBoundForOtherApplications) {
    watch(eventmask::mouseMoved | eventMaskBit(EventType::leftMouseDown));
    events.movePointer({400, 300});  // over the application's window
    events.movePointer({1000, 200}); // over Gridmere's own window
    events.movePointer({1300, 800}); // over the desktop
    events.click();                  // on the desktop
    events.click(Point{1000, 200});  // on Gridmere's own window
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].location, (Point{400, 300}));
    EXPECT_EQ(seen[1].location, (Point{1300, 800}));
    EXPECT_EQ(seen[2].type, EventType::leftMouseDown);
    EXPECT_EQ(seen[2].location, (Point{1300, 800}));
    ASSERT_FALSE(events.deliveries().empty());
    EXPECT_TRUE(events.deliveries().back().own);
}

TEST_F(SimEventsTest, AGlideTakesEqualStepsSpreadOverItsTime) {
    watch(eventmask::mouseMoved);
    events.movePointer({0, 500});
    seen.clear();
    events.glide({100, 500}, 0.4, 4);
    ASSERT_EQ(seen.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(seen[k].time, 0.1 * (k + 1), 1e-12);
        EXPECT_EQ(seen[k].location, (Point{25.0 * (k + 1), 500}));
    }
    EXPECT_NEAR(desktop.runLoop().now(), 0.4, 1e-12);
}

struct NativeCase {
    const char* what;
    Button button;
    GreenButtonKind kind;
    bool option;
    // What the window is afterwards: gone, minimized, full screen, or with this frame.
    bool closed = false;
    bool minimized = false;
    bool fullscreen = false;
    bool zoomed = false;
};

class NativeClick : public SimEventsTest, public ::testing::WithParamInterface<NativeCase> {};

TEST_P(NativeClick, TheApplicationAnswersAClickOnItsTitleBarButton) {
    const auto& c = GetParam();
    world.findWindow(notes)->button = c.kind;
    events.click(buttonCentre(notes, c.button), {.option = c.option});
    const auto* w = world.findWindow(notes);
    ASSERT_EQ(w == nullptr, c.closed) << c.what;
    if (!w)
        return;
    EXPECT_EQ(w->minimized, c.minimized) << c.what;
    EXPECT_EQ(w->fullscreen, c.fullscreen) << c.what;
    EXPECT_EQ(w->frame == world.visibleFrameAX(world.displays().front()), c.zoomed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, NativeClick,
    ::testing::Values(NativeCase{"close", Button::close, GreenButtonKind::fullscreen, false, true},
                      NativeCase{"minimize", Button::minimize, GreenButtonKind::fullscreen, false,
                                 false, true},
                      NativeCase{"full-screen button", Button::zoom, GreenButtonKind::fullscreen,
                                 false, false, false, true},
                      NativeCase{"full-screen button with Option zooms", Button::zoom,
                                 GreenButtonKind::fullscreen, true, false, false, false, true},
                      NativeCase{"zoom button", Button::zoom, GreenButtonKind::zoom, false, false,
                                 false, false, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SimEventsTest, HalfAClickDoesNothing) {
    const Rect before = world.findWindow(notes)->frame;
    events.movePointer(buttonCentre(notes, Button::zoom));
    events.mouseDown();
    events.movePointer({400, 300}); // released off the button
    events.mouseUp();
    events.movePointer(buttonCentre(notes, Button::zoom));
    events.mouseUp(); // a mouse-up without its mouse-down
    EXPECT_EQ(world.findWindow(notes)->frame, before);
    EXPECT_FALSE(world.findWindow(notes)->fullscreen);
}

// A tap that drops every event it sees and counts what it is told.
struct TapLog {
    std::vector<EventType> types;
    bool drop = true;
};
EventTapCallback recordingTap(TapLog& log) {
    return [&log](EventType type, EventRef event) {
        log.types.push_back(type);
        return log.drop ? nullptr : event;
    };
}

// A tap on left mouse-downs that records into `log`, its source on the run loop.
struct LiveTap {
    EventTap tap;
    Registration source;
};
LiveTap liveTap(SimEvents& events, TapLog& log) {
    auto tap = events.tapCreate(EventTapLocation::session, EventTapPlacement::headInsert,
                                EventTapOptions::defaultTap, eventMaskBit(EventType::leftMouseDown),
                                recordingTap(log));
    if (!tap)
        throw std::runtime_error("the tap was refused");
    auto source =
        events.runLoopAddSource(events.machPortCreateRunLoopSource(tap->ref), RunLoopMode::common);
    return {std::move(*tap), std::move(source)};
}

TEST_F(SimEventsTest, ATapNeedsInputMonitoringAndItsSourceOnTheRunLoop) {
    TapLog log;
    const EventMask mask = eventMaskBit(EventType::leftMouseDown);
    world.revoke(Permission::inputMonitoring);
    EXPECT_FALSE(events.tapCreate(EventTapLocation::session, EventTapPlacement::headInsert,
                                  EventTapOptions::defaultTap, mask, recordingTap(log)));
    world.grant(Permission::inputMonitoring);
    auto tap = events.tapCreate(EventTapLocation::session, EventTapPlacement::headInsert,
                                EventTapOptions::defaultTap, mask, recordingTap(log));
    ASSERT_TRUE(tap);
    events.click(buttonCentre(notes, Button::zoom));
    EXPECT_THAT(log.types, IsEmpty()); // no source yet: the click went through
    EXPECT_TRUE(world.findWindow(notes)->fullscreen);

    world.setFullScreen(notes, false);
    const auto source = events.machPortCreateRunLoopSource(tap->ref);
    const auto added = events.runLoopAddSource(source, RunLoopMode::common);
    events.click({.right = true}); // the right button is not in the mask
    events.click();
    EXPECT_THAT(log.types, ElementsAre(EventType::leftMouseDown));
    EXPECT_FALSE(world.findWindow(notes)->fullscreen); // the mouse-down was dropped

    tap.reset(); // invalidated
    EXPECT_EQ(events.tapCount(), 0u);
    events.click();
    EXPECT_EQ(log.types.size(), 1u);
    EXPECT_TRUE(world.findWindow(notes)->fullscreen);
}

TEST_F(SimEventsTest, ADisabledTapHearsOfItWithTheNextEventAndStaysOffUnlessEnabled) {
    TapLog log;
    log.drop = false;
    const LiveTap live = liveTap(events, log);
    events.disableTaps(SimEvents::TapDisabledReason::timeout);
    EXPECT_FALSE(events.tapEnabled(live.tap.ref));
    events.click();
    events.click();
    EXPECT_THAT(log.types, ElementsAre(EventType::tapDisabledByTimeout));
    events.tapEnable(live.tap.ref, true);
    events.click();
    EXPECT_THAT(log.types, ElementsAre(EventType::tapDisabledByTimeout, EventType::leftMouseDown));
}

TEST_F(SimEventsTest, ABlockedMainThreadGetsItsTapDisabledOnlyPastTheLimit) {
    TapLog log;
    const LiveTap live = liveTap(events, log);
    // Inside the limit the event waits for the thread, then the tap has it.
    double before = desktop.runLoop().now();
    events.blockMainThread(SimEvents::tapCallbackLimit / 2);
    events.mouseDown();
    EXPECT_TRUE(events.tapEnabled(live.tap.ref));
    EXPECT_THAT(log.types, ElementsAre(EventType::leftMouseDown));
    EXPECT_NEAR(desktop.runLoop().now() - before, SimEvents::tapCallbackLimit / 2, 1e-9);
    events.mouseUp();

    // Past it the system takes the tap out; the event goes on to the window untouched.
    events.blockMainThread(SimEvents::tapCallbackLimit * 2);
    events.clearDeliveries();
    events.mouseDown();
    EXPECT_FALSE(events.tapEnabled(live.tap.ref));
    EXPECT_THAT(log.types, ElementsAre(EventType::leftMouseDown));
    ASSERT_EQ(events.deliveries().size(), 1u);
    EXPECT_EQ(events.deliveries()[0].type, EventType::leftMouseDown);
    events.mouseUp();
    EXPECT_EQ(events.deliveries().size(), 2u) << "the rest of the click goes on untouched too";
    // The tap hears of it with the next event once the thread is free.
    desktop.runLoop().runFor(SimEvents::tapCallbackLimit * 2);
    events.mouseDown();
    EXPECT_THAT(log.types, ElementsAre(EventType::leftMouseDown, EventType::tapDisabledByTimeout));
    EXPECT_THROW(events.blockMainThread(-1), std::invalid_argument);
}

TEST_F(SimEventsTest, OnlyATrustedProcessCanSwallowClicks) {
    TapLog log;
    const EventMask mask = eventMaskBit(EventType::leftMouseDown);
    const auto create = [&](EventTapOptions options) {
        return events.tapCreate(EventTapLocation::session, EventTapPlacement::headInsert, options,
                                mask, recordingTap(log));
    };
    world.revoke(Permission::accessibility);
    EXPECT_FALSE(create(EventTapOptions::defaultTap));
    EXPECT_TRUE(create(EventTapOptions::listenOnly));

    world.grant(Permission::accessibility);
    auto tap = create(EventTapOptions::defaultTap);
    ASSERT_TRUE(tap);
    const auto added =
        events.runLoopAddSource(events.machPortCreateRunLoopSource(tap->ref), RunLoopMode::common);
    events.click(buttonCentre(notes, Button::zoom));
    EXPECT_FALSE(world.findWindow(notes)->fullscreen); // swallowed
    // Withdrawn while the tap is live: the tap hears nothing and the click goes through.
    world.revoke(Permission::accessibility);
    events.click();
    EXPECT_THAT(log.types, ElementsAre(EventType::leftMouseDown));
    EXPECT_TRUE(world.findWindow(notes)->fullscreen);
}

TEST_F(SimEventsTest, ATapSlowerThanTheLimitIsTakenOutAndTheEventGoesOn) {
    TapLog log;
    const auto tap = events.tapCreate(
        EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::defaultTap,
        eventMaskBit(EventType::leftMouseDown), [&](EventType type, EventRef) -> EventRef {
            log.types.push_back(type);
            // The callback waits on something that takes longer than the system allows.
            if (type == EventType::leftMouseDown)
                desktop.runLoop().blockFor(SimEvents::tapCallbackLimit + 0.5);
            return nullptr;
        });
    ASSERT_TRUE(tap);
    const auto added =
        events.runLoopAddSource(events.machPortCreateRunLoopSource(tap->ref), RunLoopMode::common);
    events.click(buttonCentre(notes, Button::zoom));
    EXPECT_FALSE(events.tapEnabled(tap->ref));
    EXPECT_TRUE(world.findWindow(notes)->fullscreen); // the swallow came too late
    world.setFullScreen(notes, false);
    events.click();
    // It hears of it with the next event, which, while it stays off, goes on as well.
    EXPECT_THAT(log.types, ElementsAre(EventType::leftMouseDown, EventType::tapDisabledByTimeout));
    EXPECT_TRUE(world.findWindow(notes)->fullscreen);
}

TEST_F(SimEventsTest, DroppedHandlesRemoveTheMonitorTheSourceAndTheTap) {
    TapLog log;
    watch(eventmask::mouseMoved);
    auto tap = events.tapCreate(EventTapLocation::session, EventTapPlacement::headInsert,
                                EventTapOptions::defaultTap, eventMaskBit(EventType::leftMouseDown),
                                recordingTap(log));
    ASSERT_TRUE(tap);
    auto source =
        events.runLoopAddSource(events.machPortCreateRunLoopSource(tap->ref), RunLoopMode::common);
    ASSERT_EQ(events.monitorCount(), 1u);
    ASSERT_THAT(events.tapSourceModes(tap->ref), ElementsAre(RunLoopMode::common));

    monitors.clear();
    source.reset();
    EXPECT_EQ(events.monitorCount(), 0u);
    EXPECT_THAT(events.tapSourceModes(tap->ref), IsEmpty());
    EXPECT_EQ(events.tapCount(), 1u);
    events.movePointer({400, 300});
    events.click();
    EXPECT_THAT(seen, IsEmpty());
    EXPECT_THAT(log.types, IsEmpty());

    tap.reset();
    EXPECT_EQ(events.tapCount(), 0u);
    EXPECT_EQ(desktop.counter().get("Events.removeMonitor"), 1u);
    EXPECT_EQ(desktop.counter().get("Events.runLoopRemoveSource"), 1u);
    EXPECT_EQ(desktop.counter().get("Events.machPortInvalidate"), 1u);
}

TEST_F(SimEventsTest, KeysGoToTheFrontmostWindowWithTheirFlags) {
    watch(eventMaskBit(EventType::keyDown));
    world.raiseWindow(notes);
    events.key("a", true);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(events.deliveries().size(), 2u);
    EXPECT_EQ(events.deliveries()[0].window, notes);
    EXPECT_EQ(events.deliveries()[0].key, "a");
    EXPECT_EQ(events.deliveries()[0].flags, eventflags::maskAlternate);
    EXPECT_THROW(events.key("home"), std::invalid_argument);
}

TEST_F(SimEventsTest, KeysCarryCommandAndFunctionKeysAreKeys) {
    events.key("q", false, true);
    events.key("f5", true, true);
    ASSERT_EQ(events.deliveries().size(), 4u);
    EXPECT_EQ(events.deliveries()[0].flags, eventflags::maskCommand);
    EXPECT_EQ(events.deliveries()[2].key, "f5");
    EXPECT_EQ(events.deliveries()[2].flags, eventflags::maskCommand | eventflags::maskAlternate);
    for (const char* name : {"f1", "f12", "escape", "x", "space", "left", "down"})
        EXPECT_TRUE(SimEvents::isKeyName(name)) << name;
    for (const char* name : {"f0", "f13", "home", "", "F1", "Left"})
        EXPECT_FALSE(SimEvents::isKeyName(name)) << name;
}

// Pressing at `from`, dragging to `to` and releasing leaves the Notes window (100,100
// 600x400, minimum 300x200 unless said otherwise) at `frame`.
struct DragCase {
    const char* what;
    Point from;
    Point to;
    Rect frame;
    bool fixed = false;
};

class Drag : public SimEventsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, TheWindowServerMovesAndResizesWindowsByTheirTitleBarAndCorner) {
    const auto& c = GetParam();
    auto* w = world.findWindow(notes);
    w->minSize = Size{300, 200};
    w->fixed = c.fixed;
    events.movePointer(c.from);
    events.mouseDown();
    // Through a point on the way, as a hand does: the frame follows the pointer, not the
    // steps.
    events.movePointer({(c.from.x + c.to.x) / 2 + 7, (c.from.y + c.to.y) / 2 - 5});
    events.movePointer(c.to);
    events.mouseUp();
    EXPECT_EQ(world.findWindow(notes)->frame, c.frame) << c.what;
    EXPECT_EQ(world.pointer(), c.to) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Drag,
    ::testing::Values(
        DragCase{"title bar moves", {300, 110}, {450, 160}, {250, 150, 600, 400}},
        DragCase{"onto the display above", {300, 110}, {300, -600}, {100, -610, 600, 400}},
        DragCase{"never under the menu bar", {300, 110}, {250, 5}, {50, 25, 600, 400}},
        // The pointer may leave every display (a host window's pointer does); the title
        // bar stays where it can be grabbed again.
        DragCase{"mostly off the right edge", {300, 110}, {1600, 600}, {1400, 590, 600, 400}},
        DragCase{"above every display", {300, 110}, {300, -1500}, {100, -1055, 600, 400}},
        DragCase{
            "above and right of every display", {300, 110}, {2500, -1400}, {1880, -1055, 600, 400}},
        DragCase{"corner resizes", {695, 495}, {795, 445}, {100, 100, 700, 350}},
        DragCase{"not below the minimum size", {695, 495}, {200, 150}, {100, 100, 300, 200}},
        DragCase{"content does not move", {400, 300}, {500, 400}, {100, 100, 600, 400}},
        DragCase{"a fixed window stays", {300, 110}, {450, 160}, {100, 100, 600, 400}, true},
        DragCase{"nor resizes", {695, 495}, {795, 595}, {100, 100, 600, 400}, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SimEventsTest, DragEventsGoToThePressedWindowAndNotToMouseMovedMonitors) {
    watch(eventmask::mouseMoved | eventMaskBit(EventType::leftMouseDragged));
    events.movePointer({300, 110}); // no button held: a plain move
    events.mouseDown();
    events.movePointer({1000, 600}); // off the window, onto the desktop
    events.mouseUp();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, EventType::mouseMoved);
    EXPECT_EQ(seen[1].type, EventType::leftMouseDragged);
    const auto& dragged = events.deliveries()[2];
    EXPECT_EQ(dragged.type, EventType::leftMouseDragged);
    EXPECT_EQ(dragged.window, notes);
    EXPECT_EQ(world.findWindow(notes)->frame, (Rect{800, 590, 600, 400}));

    events.movePointer({10, 500}); // released: plain moves again
    EXPECT_EQ(seen.back().type, EventType::mouseMoved);
    EXPECT_EQ(world.findWindow(notes)->frame, (Rect{800, 590, 600, 400}));
}

TEST_F(SimEventsTest, AWindowResizedDuringItsDragStaysWhereItWasPutUnderThePointer) {
    events.movePointer({300, 110}); // Notes' title bar, 200 points into its width
    events.mouseDown();
    events.movePointer({310, 115});
    EXPECT_EQ(world.findWindow(notes)->frame, (Rect{110, 105, 600, 400}));
    // Another process gives the window a smaller size with the pointer half-way along its
    // title bar: the drag carries on from there rather than from where it was grabbed.
    world.moveWindow(notes, {160, 105, 300, 200});
    events.movePointer({410, 215});
    events.mouseUp();
    EXPECT_EQ(world.findWindow(notes)->frame, (Rect{260, 205, 300, 200}));
}

TEST_F(SimEventsTest, OptionHeldWithTheButtonRidesOnTheDragAndTheRelease) {
    std::vector<std::uint64_t> flags;
    auto monitor =
        events.addGlobalMonitor(eventMaskBit(EventType::leftMouseDragged) |
                                    eventMaskBit(EventType::leftMouseUp) | eventmask::mouseMoved,
                                [&](EventRef e) { flags.push_back(events.eventGetFlags(e)); });
    events.movePointer({300, 110});
    events.mouseDown({.option = true});
    events.movePointer({350, 150});
    events.mouseUp();
    events.movePointer({360, 160}); // released: Option went up with the button
    events.mouseDown();
    events.movePointer({380, 170});
    events.mouseUp();
    EXPECT_THAT(flags,
                ElementsAre(0, eventflags::maskAlternate, eventflags::maskAlternate, 0, 0, 0));
}

TEST_F(SimEventsTest, AClickBringsAWindowForwardButItsButtonsDoNot) {
    const auto back = open(app, "Back", {150, 520, 300, 200});
    world.raiseWindow(notes);
    world.raiseWindow(back); // Back, Notes, Gridmere's panel
    events.click(buttonCentre(notes, Button::minimize));
    EXPECT_TRUE(world.findWindow(notes)->minimized);
    EXPECT_EQ(world.windows()[0].number, back); // not raised by its button
    world.setMinimized(notes, false);

    events.click(Point{650, 450}); // Notes' content
    EXPECT_EQ(world.windows()[0].number, notes);
    events.click(Point{800, 350});  // the desktop
    events.click(Point{1000, 200}); // Gridmere's panel is not raised by it
    EXPECT_EQ(world.windows()[0].number, notes);
    EXPECT_EQ(world.windows()[2].number, own);
    events.click(Point{300, 530}); // Back's title bar
    EXPECT_EQ(world.windows()[0].number, back);
}

TEST_F(SimEventsTest, ScrollsGoToWhatIsUnderThePointer) {
    watch(eventMaskBit(EventType::scrollWheel));
    events.movePointer({400, 300});
    events.scroll({0, -42});
    events.movePointer({1000, 200});
    events.scroll({3, 0});
    ASSERT_EQ(seen.size(), 1u);
    const auto& d = events.deliveries();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[1].type, EventType::scrollWheel);
    EXPECT_EQ(d[1].window, notes);
    EXPECT_EQ(d[1].scroll, (Point{0, -42}));
    EXPECT_EQ(d[3].window, own);
    EXPECT_TRUE(d[3].own);
    EXPECT_EQ(d[3].scroll, (Point{3, 0}));
}

// The Accessibility pane's link opens one settings window, in front with the keyboard,
// however often it is followed; other links open nothing. Its switch flips the
// permission on a click that goes down and up on it, and only then.
TEST_F(SimEventsTest, TheAccessibilitySettingsOpenOnceAndTheirSwitchGrantsOnAClick) {
    auto& workspace = desktop.workspace();
    EXPECT_TRUE(workspace.openURL("x-apple.systempreferences:com.apple.preference.security"));
    EXPECT_EQ(world.windows().size(), 2u) << "no pane of ours: nothing opens";
    world.revoke(Permission::accessibility);
    for (int i = 0; i < 2; ++i)
        workspace.openURL(std::string(systemsettings::accessibilityURL));
    const SimWindow* pane = world.keyWindow();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->settingsPane, SettingsPane::accessibility);
    EXPECT_EQ(world.windowsOf(pane->pid).size(), 1u);
    EXPECT_EQ(world.findApp(pane->pid)->bundleId, std::string(systemsettings::bundleId));
    const std::uint32_t number = pane->number;
    const Rect frame = pane->frame; // the record may move as windows are raised

    const Rect toggle = systemsettings::switchFrame(frame);
    const struct {
        const char* what;
        Point down;
        Point up;
        bool granted; // afterwards
    } clicks[] = {
        {"beside the switch",
         {toggle.minX() - 30, toggle.midY()},
         {toggle.minX() - 30, toggle.midY()},
         false},
        {"pressed on it, let go off it",
         toggle.center(),
         {toggle.minX() - 30, toggle.midY()},
         false},
        {"on it", toggle.center(), toggle.center(), true},
        {"on it again",
         {toggle.minX() + 2, toggle.midY()},
         {toggle.maxX() - 2, toggle.midY()},
         false},
    };
    for (const auto& c : clicks) {
        events.movePointer(c.down);
        events.mouseDown();
        events.movePointer(c.up);
        events.mouseUp();
        EXPECT_EQ(world.grantedInSettings(Permission::accessibility), c.granted) << c.what;
        EXPECT_EQ(world.findWindow(number)->frame, frame) << c.what;
    }
}

} // namespace
} // namespace gridmere::sim
