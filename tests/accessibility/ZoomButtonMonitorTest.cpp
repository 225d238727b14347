#include "accessibility/ZoomButtonMonitor.hpp"

#include "platform/AccessibilityReads.hpp"
#include "support/SimDesktop.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace gridmere::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using titlebar::Button;

// Passes every call to the simulated accessibility interface, except the attribute reads a
// test rewrites: shapes of trees the simulated applications do not build by themselves.
class RewritingAccessibility final : public Accessibility {
public:
    explicit RewritingAccessibility(Accessibility& inner) : inner_(inner) {}

    std::function<std::optional<AXCopyResult>(const AXElement&, std::string_view)> rewrite;

    bool isProcessTrustedWithOptions(bool prompt) override {
        return inner_.isProcessTrustedWithOptions(prompt);
    }
    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    AXElement createApplication(std::int32_t pid) override { return inner_.createApplication(pid); }
    AXElement createSystemWide() override { return inner_.createSystemWide(); }
    AXError setMessagingTimeout(const AXElement& element, float seconds) override {
        return inner_.setMessagingTimeout(element, seconds);
    }
    AXCopyResult copyAttributeValue(const AXElement& element, std::string_view attribute) override {
        if (rewrite)
            if (auto answer = rewrite(element, attribute))
                return *answer;
        return inner_.copyAttributeValue(element, attribute);
    }
    AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                              const AXAttributeValue& value) override {
        return inner_.setAttributeValue(element, attribute, value);
    }
    AXElementAtResult copyElementAtPosition(const AXElement& systemWide, float x,
                                            float y) override {
        return inner_.copyElementAtPosition(systemWide, x, y);
    }
    AXPidResult getPid(const AXElement& element) override { return inner_.getPid(element); }
    AXError performAction(const AXElement& element, std::string_view action) override {
        return inner_.performAction(element, action);
    }

private:
    Accessibility& inner_;
};

struct Enter {
    Rect frame;
    std::uint32_t window = 0;
};

struct Click {
    std::uint32_t window = 0;
    std::optional<Button> button; // of the button element reported
    AXElement element;            // the button element itself
};

// One 1440 x 900 display and an application with two windows whose green buttons lie apart;
// the monitor is created on it and its reports recorded. The clock is moved past the first
// throttle interval, as any real uptime is.
class MonitorTest : public SimDesktopTest {
protected:
    MonitorTest() : SimDesktopTest("gridmere-zoom-monitor-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        pid = launch("Notes");
        left = open(pid, "Left", {100, 100, 500, 400});
        right = open(pid, "Right", {700, 100, 500, 400});
        desktop.runLoop().runFor(1);
    }

    void createMonitor() {
        monitor = std::make_shared<ZoomButtonMonitor>(platform);
        monitor->onHoverEnter = [this](const Rect& frame, const AXElement& window) {
            const auto* e = SimAccessibility::describe(window);
            enters.push_back({frame, e && e->kind() == ElementKind::window ? e->window() : 0});
        };
        monitor->onHoverExit = [this] { ++exits; };
        monitor->onClick = [this](const AXElement& window, const AXElement& button) {
            const auto* w = SimAccessibility::describe(window);
            const auto* b = SimAccessibility::describe(button);
            clicks.push_back({w && w->kind() == ElementKind::window ? w->window() : 0,
                              b && b->kind() == ElementKind::button
                                  ? std::optional<Button>(b->button())
                                  : std::nullopt,
                              button});
        };
        monitor->shouldIntercept = [this] { return intercept; };
        monitor->isPointerInsideOverlay = [this] { return insideOverlay; };
    }
    void startMonitor() {
        createMonitor();
        monitor->start();
    }

    Rect green(std::uint32_t number) {
        return titlebar::buttonFrame(world.findWindow(number)->frame, Button::zoom);
    }
    static Point centre(const Rect& r) { return r.center(); }
    Point contentPoint(std::uint32_t number) { return world.findWindow(number)->frame.center(); }

    void move(Point p) { desktop.events().movePointer(p); }
    void wait(double seconds) { desktop.runLoop().runFor(seconds); }
    double now() { return desktop.runLoop().now(); }
    std::uint64_t queries() { return desktop.counter().total("Accessibility."); }
    std::size_t logged(std::string_view text) { return desktop.log().count(text); }

    // Rests on the window's green button until the hover has begun.
    void hover(std::uint32_t number) {
        move(centre(green(number)));
        wait(ZoomButtonMonitor::dwell + 0.01);
        ASSERT_EQ(enters.size(), 1u);
    }

    bool delivered(EventType type) {
        for (const auto& d : desktop.events().deliveries())
            if (d.type == type)
                return true;
        return false;
    }

    RewritingAccessibility accessibility{desktop.accessibility()};
    Platform platform = desktop.platformWith(accessibility);
    std::int32_t pid = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;

    std::shared_ptr<ZoomButtonMonitor> monitor;
    std::vector<Enter> enters;
    int exits = 0;
    std::vector<Click> clicks;
    bool intercept = true;
    bool insideOverlay = false;
};

// --- Start-up -------------------------------------------------------------------------

TEST_F(MonitorTest, StartLogsTrustToTheZoomCategoryAndSetsTheProcessWideTimeout) {
    world.revoke(Permission::accessibility);
    startMonitor();
    world.grant(Permission::accessibility);
    monitor->start(); // both parts exist: nothing more, not even the log line

    const auto records = desktop.log().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, LogKind::unified);
    EXPECT_EQ(records[0].subsystem, World::ownBundleId);
    EXPECT_EQ(records[0].category, "zoom");
    EXPECT_EQ(records[0].level, LogLevel::defaultLevel);
    EXPECT_EQ(records[0].message, "monitor start trusted=false");
    EXPECT_EQ(desktop.accessibility().defaultTimeout(), 0.05);
    EXPECT_EQ(desktop.events().monitorCount(), 1u);
    ASSERT_EQ(desktop.events().tapRefs().size(), 1u);
    const auto tap = desktop.events().tapRefs().front();
    EXPECT_TRUE(desktop.events().tapEnabled(tap));
    // Clicks must reach the tap while a menu tracks, too.
    EXPECT_THAT(desktop.events().tapSourceModes(tap), ElementsAre(RunLoopMode::common));
    EXPECT_TRUE(monitor->clickInterceptionActive());
}

TEST_F(MonitorTest, AnUnresponsiveApplicationUnderThePointerCostsOneShortTimeout) {
    SimApp app = World::makeApp("Hung");
    app.unresponsive = true;
    const auto hung = open(world.launchApp(app), "Hung", {300, 550, 400, 300});
    startMonitor();
    const double before = now();
    move(centre(green(hung)));
    EXPECT_NEAR(now() - before, 0.05, 1e-9);
    wait(1);
    EXPECT_THAT(enters, IsEmpty());
    EXPECT_EQ(logged("hit zoom button"), 0u);
}

TEST_F(MonitorTest, ASlowApplicationUnderARestingPointerIsAskedOnceMorePatiently) {
    // 80 ms: slower than the hit test's 50 ms, as fast as a healthy application may be.
    SimApp app = World::makeApp("Slow");
    app.latency = AnswerTimes::fixed(0.08);
    const auto slow = open(world.launchApp(app), "Slow", {300, 550, 400, 300});
    startMonitor();
    move(centre(green(slow)));
    EXPECT_EQ(logged("hit zoom button"), 0u);
    wait(ZoomButtonMonitor::patientLookDelay + 1.0);
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].window, slow);
    EXPECT_EQ(enters[0].frame, green(slow));
    EXPECT_EQ(desktop.accessibility().defaultTimeout(), 0.05) << "the short default is back";

    // The click is decided patiently too, and swallowed.
    desktop.events().click();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, slow);
}

TEST_F(MonitorTest, AHungApplicationUnderAStillPointerIsWaitedForOnlyOnce) {
    SimApp app = World::makeApp("Hung");
    app.unresponsive = true;
    const auto hung = open(world.launchApp(app), "Hung", {300, 550, 400, 300});
    startMonitor();
    const auto hitTests = [&] {
        return desktop.counter().get("Accessibility.copyElementAtPosition");
    };
    const Point p = centre(green(hung));
    // One short look, then one patient look once the pointer has rested.
    move(p);
    const double rest = now();
    EXPECT_EQ(hitTests(), 1u);
    wait(ZoomButtonMonitor::patientLookDelay - 0.01);
    EXPECT_EQ(hitTests(), 1u);
    wait(0.02);
    EXPECT_EQ(hitTests(), 2u);
    EXPECT_NEAR(
        now(), rest + ZoomButtonMonitor::patientLookDelay + ZoomButtonMonitor::patientTimeout, 1e-6)
        << "the patient look waits for the applications' timeout";
    // Further moves to the same place cost only the short look.
    wait(1);
    move(p);
    wait(1);
    EXPECT_EQ(hitTests(), 3u);
    // A new resting place is worth one patient look again.
    move({p.x + 1, p.y});
    wait(1);
    EXPECT_EQ(hitTests(), 5u);
    EXPECT_THAT(enters, IsEmpty());
}

TEST_F(MonitorTest, ADisabledGreenButtonIsNoGreenButton) {
    world.findWindow(left)->greenDisabled = true;
    startMonitor();
    move(centre(green(left)));
    wait(1);
    EXPECT_THAT(enters, IsEmpty());
    EXPECT_EQ(logged("hit zoom button"), 0u);
    desktop.events().click();
    EXPECT_THAT(clicks, IsEmpty());
    EXPECT_TRUE(delivered(EventType::leftMouseDown));
}

// --- Dwell ----------------------------------------------------------------------------

TEST_F(MonitorTest, RestingADwellOnTheGreenButtonReportsOneHover) {
    startMonitor();
    move(centre(green(left)));
    EXPECT_EQ(logged("hit zoom button"), 1u);
    wait(0.24);
    EXPECT_THAT(enters, IsEmpty());
    wait(0.02);
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].frame, green(left));
    EXPECT_EQ(enters[0].window, left);

    // Moving about inside the button neither reports again nor hit-tests again.
    const Rect b = green(left);
    for (int i = 0; i < 20; ++i) {
        wait(0.05);
        move({b.minX() + 1 + i % 12, b.minY() + 1 + i % 10});
    }
    wait(1);
    EXPECT_EQ(enters.size(), 1u);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(logged("hover enter"), 1u);
    EXPECT_EQ(logged("hit zoom button"), 1u);
}

TEST_F(MonitorTest, PassingOverTheButtonFasterThanTheDwellStartsNoHover) {
    startMonitor();
    const Rect b = green(left);
    move({b.minX() - 40, b.midY()});
    desktop.events().glide({b.maxX() + 40, b.midY()}, 0.2, 10);
    wait(1);
    EXPECT_THAT(enters, IsEmpty());
    EXPECT_EQ(logged("hover enter"), 0u);
}

TEST_F(MonitorTest, AMoveExactlyOneIntervalAfterTheLastIsProcessed) {
    startMonitor();
    // Uptimes where t + 1/30 - t falls short of 1/30 in double arithmetic.
    for (double offset : {0.1, 0.2, 0.25, 0.55, 0.7}) {
        wait(offset);
        move(contentPoint(left)); // processed: no button here
        const auto hits = logged("hit zoom button");
        wait(ZoomButtonMonitor::minInterval);
        move(centre(green(left)));
        EXPECT_EQ(logged("hit zoom button"), hits + 1) << "at uptime " << now();
        move(contentPoint(left)); // throttled, and forgets nothing: the dwell is pending
    }
}

TEST_F(MonitorTest, ADroppedMoveOntoAButtonIsLookedAtWhenTheIntervalEnds) {
    // The throttle's interval is checked to the millisecond: the application answers the
    // hit tests at once, so that their answer times do not move the clock between moves.
    world.findApp(pid)->latency = AnswerTimes::fixed(0);
    startMonitor();
    auto hitTests = [&] { return desktop.counter().get("Accessibility.copyElementAtPosition"); };
    wait(1);
    move(contentPoint(left)); // processed
    const auto before = hitTests();
    wait(0.01);
    move(centre(green(left))); // dropped, and no event follows: the pointer rests here
    EXPECT_EQ(hitTests(), before);
    wait(ZoomButtonMonitor::minInterval - 0.01 + 0.001);
    EXPECT_EQ(hitTests(), before + 1) << "one look at the resting position";
    EXPECT_EQ(logged("hit zoom button"), 1u);
    // Resting on the button now known: moves on it ask the accessibility interface nothing.
    move({green(left).minX() + 1, green(left).minY() + 1});
    wait(0.05);
    move(centre(green(left)));
    EXPECT_EQ(hitTests(), before + 1);
    wait(ZoomButtonMonitor::dwell);
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].window, left);
}

TEST_F(MonitorTest, TrailingChecksKeepToOneProcessedMovePerInterval) {
    // The throttle's interval is checked to the millisecond: the application answers the
    // hit tests at once, so that their answer times do not move the clock between moves.
    world.findApp(pid)->latency = AnswerTimes::fixed(0);
    startMonitor();
    // Over content no application is asked anything; each processed move reads the window
    // list once to tell so.
    auto hitTests = [&] { return desktop.counter().get("WindowList.copyWindowInfo"); };
    wait(1);
    const Rect content = world.findWindow(left)->frame.insetBy(20, 60);
    move({content.minX(), content.midY()});
    const auto before = hitTests();
    // 40 moves in 0.2 s across the window's content, then rest.
    desktop.events().glide({content.maxX(), content.midY()}, 0.2, 40);
    wait(1);
    // One processed move per 1/30 s: six in 0.2 s, and the look at the resting position.
    EXPECT_GE(hitTests() - before, 6u);
    EXPECT_LE(hitTests() - before, 7u);
}

TEST_F(MonitorTest, ADwellEndingAfterAnUnnoticedMoveOffTheButtonReportsNothing) {
    startMonitor();
    const Rect b = green(left);
    move(centre(b));
    wait(0.23);
    move({b.minX() + 1, b.minY() + 1}); // processed: still on the pending button
    wait(0.01);
    move(contentPoint(left)); // within the throttle interval: dropped
    wait(0.1);
    EXPECT_THAT(enters, IsEmpty());
    EXPECT_FALSE(monitor->pendingButton());
}

TEST_F(MonitorTest, MovingToAnotherButtonRestartsTheDwellForIt) {
    startMonitor();
    move(centre(green(left)));
    wait(0.2);
    move(centre(green(right)));
    EXPECT_EQ(logged("hit zoom button"), 2u);
    wait(0.2); // 0.4 s after the first hit, 0.2 s after the second
    EXPECT_THAT(enters, IsEmpty());
    wait(0.06);
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].window, right);
    EXPECT_EQ(enters[0].frame, green(right));
}

TEST_F(MonitorTest, NoDwellStartsAHoverWhileDisabled) {
    startMonitor();
    move(centre(green(left)));
    monitor->isEnabled = false;
    wait(1);
    EXPECT_THAT(enters, IsEmpty());
    EXPECT_FALSE(monitor->pendingButton());
}

// --- Exit -----------------------------------------------------------------------------

TEST_F(MonitorTest, LeavingTheButtonEndsTheHoverAfterTheGraceFromTheFirstMoveOutside) {
    startMonitor();
    hover(left);
    wait(0.5);
    move(contentPoint(left));
    wait(0.1);
    move(contentPoint(right)); // a later move outside does not push the grace back
    wait(0.04);
    EXPECT_EQ(exits, 0);
    wait(0.02);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(monitor->activeButton());
    wait(1);
    EXPECT_EQ(exits, 1);
}

TEST_F(MonitorTest, APointerThatReachedAnotherButtonWithinTheGraceGetsItsOwnHover) {
    startMonitor();
    hover(left);
    wait(0.5);
    // One move, straight onto the other window's green button, and then stillness: the
    // hover of the first button ends, and the pointer is looked at once more.
    move(centre(green(right)));
    EXPECT_EQ(logged("hit zoom button"), 1u) << "no hit test during a hover";
    wait(ZoomButtonMonitor::exitGrace + 0.001);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(logged("hit zoom button"), 2u);
    wait(ZoomButtonMonitor::dwell);
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[1].window, right);
    EXPECT_EQ(enters[1].frame, green(right));
}

TEST_F(MonitorTest, ComingBackWithinTheGraceKeepsTheHover) {
    startMonitor();
    hover(left);
    wait(0.5);
    move(contentPoint(left));
    wait(0.1);
    move(centre(green(left))); // seen by a processed move
    wait(1);
    EXPECT_EQ(exits, 0);

    // Back on the button when the grace ends, with no processed move to see it: the
    // exit timer looks at the pointer itself.
    const Rect b = green(left);
    move({b.maxX() + 30, b.midY()});
    wait(0.01);
    world.setPointer(centre(b));
    wait(1);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(monitor->activeButton());
}

TEST_F(MonitorTest, AThrottledMoveOutIsNoticedByTheRecheck) {
    startMonitor();
    hover(left);
    wait(0.5); // the recheck armed at the hover's start has run
    const Rect b = green(left);
    move({b.minX() + 2, b.minY() + 2});
    wait(0.01);
    move(contentPoint(left)); // dropped by the throttle; no event follows
    // Recheck 1/30 s after the dropped move, then the 0.15 s grace.
    wait(ZoomButtonMonitor::minInterval + ZoomButtonMonitor::exitGrace - 0.005);
    EXPECT_EQ(exits, 0);
    wait(0.01);
    EXPECT_EQ(exits, 1);
}

TEST_F(MonitorTest, TheRecheckAfterAHoverBeginsLooksAtThePointerInAnyCase) {
    startMonitor();
    move(centre(green(left)));
    wait(0.24);
    move({green(left).minX() + 1, green(left).minY() + 1});
    wait(0.015); // the hover begins 0.25 s after the first move
    ASSERT_EQ(enters.size(), 1u);
    move(contentPoint(left)); // within 1/30 s of the last processed move: dropped
    // The recheck armed when the hover began (0.3 s) stays in force over the shorter
    // one the dropped move asks for; it finds the pointer outside, and the grace follows.
    // The hover began 0.005 s ago; a 1/30 s recheck would have ended it long before.
    wait(0.3 - 0.005 + 0.15 - 0.01);
    EXPECT_EQ(exits, 0);
    wait(0.02);
    EXPECT_EQ(exits, 1);
}

TEST_F(MonitorTest, TheOverlayHoldsTheHoverWhileThePointerIsInsideIt) {
    startMonitor();
    hover(left);
    wait(0.5);
    insideOverlay = true;
    move(contentPoint(left));
    wait(2);
    EXPECT_EQ(exits, 0);

    // Out of the overlay: the grace starts with the first processed move that sees it.
    insideOverlay = false;
    wait(1);
    EXPECT_EQ(exits, 0);
    move(contentPoint(right));
    wait(0.14);
    EXPECT_EQ(exits, 0);
    wait(0.02);
    EXPECT_EQ(exits, 1);
}

TEST_F(MonitorTest, AnOverlayEnteredDuringTheGraceKeepsTheHoverUntilAMoveSeesItLeft) {
    startMonitor();
    hover(left);
    wait(0.5);
    move(contentPoint(left));
    insideOverlay = true;
    wait(0.2); // the grace ends with the pointer in the overlay
    EXPECT_EQ(exits, 0);
    insideOverlay = false;
    wait(1); // no new grace starts by itself
    EXPECT_EQ(exits, 0);
    move(contentPoint(right));
    wait(0.16);
    EXPECT_EQ(exits, 1);
}

TEST_F(MonitorTest, StopForgetsAHoverSilently) {
    startMonitor();
    hover(left);
    monitor->stop();
    EXPECT_EQ(desktop.events().monitorCount(), 0u);
    EXPECT_EQ(desktop.events().tapCount(), 0u);
    EXPECT_FALSE(monitor->clickInterceptionActive());
    move(contentPoint(right));
    wait(1);
    EXPECT_EQ(exits, 0);

    monitor->start();
    EXPECT_FALSE(monitor->activeButton());
    move(centre(green(right)));
    wait(0.3);
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[1].window, right);
}

TEST_F(MonitorTest, AMonitorThatIsGoneLeavesNothingBehind) {
    startMonitor();
    move(centre(green(left))); // a dwell timer is running
    ASSERT_EQ(desktop.runLoop().timerCount(), 1u);
    monitor.reset();
    EXPECT_EQ(desktop.events().monitorCount(), 0u);
    EXPECT_EQ(desktop.events().tapCount(), 0u);
    EXPECT_EQ(desktop.runLoop().timerCount(), 0u);
    wait(1);
    desktop.events().click(centre(green(left)));
    EXPECT_THAT(enters, IsEmpty());
    EXPECT_THAT(clicks, IsEmpty());
    EXPECT_TRUE(world.findWindow(left)->fullscreen); // the click reached the window
}

// --- Cost -----------------------------------------------------------------------------

TEST_F(MonitorTest, APointerRestingOnAKnownButtonCostsNoAccessibilityQuery) {
    startMonitor();
    const Rect b = green(left);
    move(centre(b));
    const auto afterHit = queries();
    for (int i = 0; i < 4; ++i) { // pending: within the dwell
        wait(0.05);
        move({b.minX() + 2 + i, b.midY()});
    }
    EXPECT_EQ(queries(), afterHit);

    wait(0.1);
    ASSERT_EQ(enters.size(), 1u);
    const auto afterEnter = queries();
    // Active: moves inside, a trip out and back within the grace, rechecks, time.
    for (int i = 0; i < 30; ++i) {
        wait(i % 3 == 0 ? 0.01 : 0.05);
        move({b.minX() + 1 + i % 12, b.midY()});
    }
    move(contentPoint(left));
    wait(0.1);
    move(centre(b));
    wait(2);
    EXPECT_EQ(queries(), afterEnter);
    EXPECT_EQ(exits, 0);
}

// --- Confirming the hovered button ---------------------------------------------------

struct ConfirmCase {
    const char* what;
    std::function<void(World&, std::uint32_t window, std::int32_t pid)> change;
    bool there;
};

class ConfirmTest : public MonitorTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTest, OneHitTestTellsWhetherTheButtonIsStillInItsPlace) {
    const auto& c = GetParam();
    startMonitor();
    hover(left);
    const auto hitTests = [&] {
        return desktop.counter().get("Accessibility.copyElementAtPosition");
    };
    const auto before = queries();
    const auto hitTestsBefore = hitTests();
    if (c.change)
        c.change(world, left, pid);
    EXPECT_EQ(monitor->confirmHoverButton(), c.there);
    EXPECT_EQ(queries() - before, 1u);
    EXPECT_EQ(hitTests() - hitTestsBefore, 1u);
    // A button that has gone takes the hover with it, silently: the next move looks afresh.
    EXPECT_EQ(monitor->activeButton().has_value(), c.there);
    EXPECT_EQ(exits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ConfirmTest,
    ::testing::Values(
        ConfirmCase{"untouched", {}, true},
        ConfirmCase{"resized from its far corner, the button where it was",
                    [](World& w, std::uint32_t n, std::int32_t) {
                        w.moveWindow(n, {100, 100, 700, 600});
                    },
                    true},
        ConfirmCase{"closed", [](World& w, std::uint32_t n, std::int32_t) { w.closeWindow(n); },
                    false},
        ConfirmCase{"its application quit",
                    [](World& w, std::uint32_t, std::int32_t pid) { w.quitApp(pid); }, false},
        ConfirmCase{"moved away",
                    [](World& w, std::uint32_t n, std::int32_t) {
                        w.moveWindow(n, {300, 300, 500, 400});
                    },
                    false},
        ConfirmCase{"minimized",
                    [](World& w, std::uint32_t n, std::int32_t) { w.setMinimized(n, true); },
                    false},
        ConfirmCase{"made full screen",
                    [](World& w, std::uint32_t n, std::int32_t) { w.setFullScreen(n, true); },
                    false},
        ConfirmCase{"covered by another window",
                    [](World& w, std::uint32_t, std::int32_t) {
                        w.openWindow(World::makeWindow(w.launchApp(World::makeApp("Mail")), "Inbox",
                                                       {50, 50, 400, 300}));
                    },
                    false},
        ConfirmCase{"its display gone",
                    [](World& w, std::uint32_t, std::int32_t) {
                        w.attachDisplay(World::makeDisplay("External", {1440, 0, 1920, 1080}));
                        w.detachDisplay("Built-in");
                    },
                    false}));

TEST_F(MonitorTest, ConfirmingAsksNothingWithoutAHoverAndGivesUpOnAHungApplication) {
    startMonitor();
    const auto before = queries();
    EXPECT_TRUE(monitor->confirmHoverButton());
    EXPECT_EQ(queries(), before);

    hover(left);
    world.findApp(pid)->unresponsive = true;
    const auto hung = queries();
    EXPECT_TRUE(monitor->confirmHoverButton()) << "a slow answer is no verdict";
    EXPECT_TRUE(monitor->confirmHoverButton());
    EXPECT_EQ(queries() - hung, 1u) << "a hung application is asked once per hover";
    EXPECT_TRUE(monitor->activeButton());
}

// --- Hit test -------------------------------------------------------------------------

struct MarginCase {
    const char* what;
    double dx; // from the button's edge: negative left of minX, positive right of maxX
    bool found;
};

class MarginTest : public MonitorTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(MarginTest, TheFallbackFindsTheButtonWithinTwoPointsOfItsFrame) {
    const auto& c = GetParam();
    startMonitor();
    const Rect b = green(left);
    const double x = c.dx < 0 ? b.minX() + c.dx : b.maxX() + c.dx;
    move({x, b.midY()});
    if (c.found) {
        ASSERT_TRUE(monitor->pendingButton()) << c.what;
        EXPECT_EQ(*monitor->pendingButton(), b) << c.what; // the frame, not the margin
    } else {
        EXPECT_FALSE(monitor->pendingButton()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MarginTest,
    ::testing::Values(MarginCase{"on the maximum edge", 0, true},
                      MarginCase{"1.9 right", 1.9, true}, MarginCase{"2 right", 2, false},
                      MarginCase{"2 left (a minimum edge of the margin)", -2, true},
                      MarginCase{"2.1 left", -2.1, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MonitorTest, RestingInTheMarginRestartsTheDwellAndStartsNoHover) {
    startMonitor();
    const Rect b = green(left);
    move({b.maxX() + 1, b.midY()});
    wait(0.2);
    move({b.maxX() + 1.5, b.midY()}); // outside the pending frame: hit again
    EXPECT_EQ(logged("hit zoom button"), 2u);
    wait(0.5); // the dwell completes with the pointer outside the frame
    EXPECT_THAT(enters, IsEmpty());
}

TEST_F(MonitorTest, OtherPartsOfATitleBarAreNotGreenButtons) {
    startMonitor();
    const Rect frame = world.findWindow(left)->frame;
    for (Point p : {titlebar::buttonFrame(frame, Button::close).center(),
                    titlebar::buttonFrame(frame, Button::minimize).center(),
                    Point{frame.midX(), frame.minY() + 10}, contentPoint(left)}) {
        move(p);
        wait(0.1);
    }
    wait(1);
    EXPECT_EQ(logged("hit zoom button"), 0u);
    EXPECT_THAT(enters, IsEmpty());
}

struct WalkCase {
    const char* what;
    int nesting;
    bool lacksWindowAttribute;
    bool found;
};

class WalkTest : public MonitorTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, TheOwningWindowIsFoundAtMostTwelveParentsUp) {
    const auto& c = GetParam();
    SimApp app = World::makeApp("Deep");
    app.partsLackWindowAttribute = c.lacksWindowAttribute;
    const auto deep = open(world.launchApp(app), "Deep", {300, 550, 400, 300},
                           [&](SimWindow& w) { w.buttonNesting = c.nesting; });
    startMonitor();
    move(centre(green(deep)));
    wait(0.3);
    if (c.found) {
        ASSERT_EQ(enters.size(), 1u) << c.what;
        EXPECT_EQ(enters[0].window, deep) << c.what;
    } else {
        EXPECT_THAT(enters, IsEmpty()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Parents, WalkTest,
                         ::testing::Values(WalkCase{"through AXWindow, however deep", 11, false,
                                                    true},
                                           WalkCase{"two parents up", 0, true, true},
                                           WalkCase{"twelve parents up", 10, true, true},
                                           WalkCase{"thirteen parents up", 11, true, false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MonitorTest, ZoomAndFullScreenButtonsAreBothGreenButtons) {
    const auto zoomer = open(pid, "Zoomer", {300, 550, 400, 300},
                             [](SimWindow& w) { w.button = GreenButtonKind::zoom; });
    startMonitor();
    for (auto number : {zoomer, left}) {
        move(centre(green(number)));
        wait(0.3);
        move({700, 20}); // off every window
        wait(0.5);
    }
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[0].window, zoomer);
    EXPECT_EQ(enters[1].window, left);
}

TEST_F(MonitorTest, TheFallbackTriesTheFullScreenButtonBeforeTheZoomButton) {
    // A window that lists both: its zoom button (here the close button, placed exactly
    // where the full-screen button is) must lose to the full-screen button.
    const auto both = left;
    const Rect zoomFrame = green(both);
    const SimWindow& w = *world.findWindow(both);
    const AXElement windowElement = SimAccessibility::windowElement(w);
    const AXElement close = SimAccessibility::partElement(w, ElementKind::button, Button::close);
    accessibility.rewrite = [=](const AXElement& e,
                                std::string_view attribute) -> std::optional<AXCopyResult> {
        if (axEqual(e, windowElement) && attribute == "AXZoomButton")
            return AXCopyResult{AXError::success, AXAttributeValue(close)};
        if (axEqual(e, close) && attribute == "AXPosition")
            return AXCopyResult{AXError::success, AXValueBox::point(zoomFrame.origin())};
        return std::nullopt;
    };
    startMonitor();
    desktop.events().click(Point{zoomFrame.maxX() + 1, zoomFrame.midY()});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, both);
    EXPECT_EQ(clicks[0].button, Button::zoom);

    // Without a full-screen button the zoom button is taken.
    accessibility.rewrite = [=](const AXElement& e,
                                std::string_view attribute) -> std::optional<AXCopyResult> {
        if (axEqual(e, windowElement) && attribute == "AXFullScreenButton")
            return AXCopyResult{AXError::noValue, std::nullopt};
        if (axEqual(e, windowElement) && attribute == "AXZoomButton")
            return AXCopyResult{AXError::success, AXAttributeValue(close)};
        if (axEqual(e, close) && attribute == "AXPosition")
            return AXCopyResult{AXError::success, AXValueBox::point(zoomFrame.origin())};
        return std::nullopt;
    };
    wait(1);
    desktop.events().click(Point{zoomFrame.maxX() + 1, zoomFrame.midY()});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].button, Button::close);
}

// --- Click interception ---------------------------------------------------------------

TEST_F(MonitorTest, AClickOnAGreenButtonIsSwallowedWholeAndReportedOnce) {
    startMonitor();
    desktop.events().click(centre(green(left)));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, left);
    EXPECT_EQ(clicks[0].button, Button::zoom);
    EXPECT_FALSE(delivered(EventType::leftMouseDown));
    EXPECT_FALSE(delivered(EventType::leftMouseUp));
    EXPECT_FALSE(world.findWindow(left)->fullscreen);
}

TEST_F(MonitorTest, TheMouseUpOfASwallowedClickIsSwallowedWhereverItHappens) {
    startMonitor();
    move(centre(green(left)));
    desktop.events().mouseDown();
    move(contentPoint(right));
    desktop.events().mouseUp();
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(delivered(EventType::leftMouseUp));
}

TEST_F(MonitorTest, AMouseDownThatPassesClearsAStaleSwallow) {
    startMonitor();
    move(centre(green(left)));
    desktop.events().mouseDown(); // swallowed; its mouse-up is lost
    move(contentPoint(right));
    desktop.events().mouseDown(); // passes
    desktop.events().mouseUp();
    EXPECT_TRUE(delivered(EventType::leftMouseDown));
    EXPECT_TRUE(delivered(EventType::leftMouseUp));
}

struct PassCase {
    const char* what;
    bool option;
    bool right;
    std::optional<bool> intercept; // none: the slot is empty
    bool enabled;
};

class PassTest : public MonitorTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassTest, TheClickReachesTheWindow) {
    const auto& c = GetParam();
    startMonitor();
    if (c.intercept)
        intercept = *c.intercept;
    else
        monitor->shouldIntercept = nullptr;
    monitor->isEnabled = c.enabled;
    desktop.events().click(centre(green(left)), {.option = c.option, .right = c.right});
    EXPECT_THAT(clicks, IsEmpty()) << c.what;
    EXPECT_TRUE(delivered(c.right ? EventType::rightMouseDown : EventType::leftMouseDown))
        << c.what;
    EXPECT_TRUE(delivered(c.right ? EventType::rightMouseUp : EventType::leftMouseUp)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Clicks, PassTest,
                         ::testing::Values(PassCase{"Option held", true, false, true, true},
                                           PassCase{"right button", false, true, true, true},
                                           PassCase{"owner says no", false, false, false, true},
                                           PassCase{"no owner answer", false, false, std::nullopt,
                                                    true},
                                           PassCase{"monitor disabled", false, false, true, false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MonitorTest, AnOptionClickGetsTheApplicationsOwnZoom) {
    startMonitor();
    desktop.events().click(centre(green(left)), {.option = true});
    const auto* w = world.findWindow(left);
    EXPECT_FALSE(w->fullscreen);
    EXPECT_EQ(w->frame, world.visibleFrameAX(world.displays().front()));
}

TEST_F(MonitorTest, ClicksOnGridmeresOwnVisibleWindowsPass) {
    // Gridmere's own window lies over the other window with its own green button right
    // where the click goes.
    const Rect under = green(left);
    const auto own =
        open(world.ownPid(), "Panel", {under.midX() - 55, under.midY() - 14, 300, 200});
    ASSERT_EQ(green(own).center(), under.center());
    startMonitor();
    desktop.events().click(under.center());
    EXPECT_THAT(clicks, IsEmpty());
    ASSERT_FALSE(desktop.events().deliveries().empty());
    EXPECT_TRUE(desktop.events().deliveries().back().own);

    // Hidden, it no longer shields the window beneath.
    world.setMinimized(own, true);
    desktop.events().click(under.center());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, left);
}

TEST_F(MonitorTest, DuringAHoverTheClickIsJudgedByTheButtonsLiveFrameWithoutAHitTest) {
    startMonitor();
    hover(left);
    auto hitTests = [&] { return desktop.counter().get("Accessibility.copyElementAtPosition"); };
    const auto before = hitTests();
    desktop.events().click();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, left);
    EXPECT_EQ(hitTests(), before);

    // The hovered window moves away and another window's green button comes under the
    // pointer: the remembered button no longer holds the click, which passes untouched.
    const Rect b = green(left);
    world.moveWindow(left, {100, 500, 500, 300});
    const Rect r = world.findWindow(right)->frame;
    world.moveWindow(right, {r.x + (b.minX() - green(right).minX()), r.y, r.width, r.height});
    ASSERT_EQ(green(right), b);
    desktop.events().click();
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(hitTests(), before);
    EXPECT_TRUE(world.findWindow(right)->fullscreen);
}

TEST_F(MonitorTest, AClickAfterFullScreenAndBackFindsTheNewGreenButton) {
    startMonitor();
    hover(left);
    // The title bar is rebuilt on the way in and out: the hovered button answers no more.
    world.setFullScreen(left, true);
    world.setFullScreen(left, false);
    desktop.events().click();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, left);
    EXPECT_FALSE(world.findWindow(left)->fullscreen) << "the window saw no click";

    // The hover now holds the new button: the next click needs no hit test.
    const auto hitTests = desktop.counter().get("Accessibility.copyElementAtPosition");
    desktop.events().click();
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_EQ(desktop.counter().get("Accessibility.copyElementAtPosition"), hitTests);
}

// A click on the green button the pointer's look has read (a dwell under way, or a hover)
// is decided in the tap with no round trip while the window list shows the window in front
// there, where it was when the button was read; what the list cannot show is asked after the
// tap has answered. Each row changes the desktop between the look and the click.
enum class Meanwhile { nothing, movedALittle, coveredByTheOther, fullScreenAndBack, disabled };

struct KnownClickCase {
    const char* what;
    bool hovering; // the hover has begun (else the dwell is still running)
    Meanwhile meanwhile;
    std::uint64_t heldCalls; // accessibility calls made while the tap held the mouse-down
    bool reported;           // the click was swallowed and reported
};

class KnownClickTest : public MonitorTest, public ::testing::WithParamInterface<KnownClickCase> {};

TEST_P(KnownClickTest, TheTapAsksOnlyWhatTheWindowListCannotTell) {
    const auto& c = GetParam();
    startMonitor();
    const Point spot = centre(green(left));
    if (c.hovering) {
        ASSERT_NO_FATAL_FAILURE(hover(left));
    } else {
        move(spot);
        wait(ZoomButtonMonitor::dwell / 2);
        ASSERT_TRUE(monitor->pendingButton());
    }
    switch (c.meanwhile) {
    case Meanwhile::nothing:
        break;
    case Meanwhile::movedALittle: {
        // One point to the right: the button still lies under the click.
        Rect f = world.findWindow(left)->frame;
        f.x += 1;
        world.moveWindow(left, f);
        ASSERT_TRUE(green(left).contains(spot));
        break;
    }
    case Meanwhile::coveredByTheOther:
        // The other window comes over the button with its content, not its title bar.
        world.moveWindow(right, {spot.x - 50, spot.y - 100, 500, 400});
        world.raiseWindow(right);
        break;
    case Meanwhile::fullScreenAndBack:
        world.setFullScreen(left, true);
        world.setFullScreen(left, false);
        break;
    case Meanwhile::disabled:
        world.findWindow(left)->greenDisabled = true;
        break;
    }
    const auto heldBefore = desktop.events().holds().accessibilityCalls;
    desktop.events().click(spot);
    wait(0.1);

    EXPECT_EQ(desktop.events().holds().accessibilityCalls - heldBefore, c.heldCalls) << c.what;
    ASSERT_EQ(clicks.size(), c.reported ? 1u : 0u) << c.what;
    if (c.reported) {
        EXPECT_EQ(clicks[0].window, left) << c.what;
        // The element reported answers: after full screen and back it is the new button.
        EXPECT_TRUE(axread::frame(desktop.accessibility(), clicks[0].element)) << c.what;
    }
    const bool covered = c.meanwhile == Meanwhile::coveredByTheOther;
    // Swallowed whole, or the window under the click has both halves.
    EXPECT_EQ(delivered(EventType::leftMouseDown), covered) << c.what;
    EXPECT_EQ(delivered(EventType::leftMouseUp), covered) << c.what;
    EXPECT_FALSE(world.findWindow(left)->fullscreen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KnownClickTest,
    ::testing::Values(
        KnownClickCase{"dwell, nothing changed", false, Meanwhile::nothing, 0, true},
        KnownClickCase{"hover, nothing changed", true, Meanwhile::nothing, 0, true},
        // Moved: the list shows other bounds, and the button's live frame is read in the
        // tap (position and size, between setting the click's patience and putting it back).
        KnownClickCase{"dwell, window moved", false, Meanwhile::movedALittle, 4, true},
        KnownClickCase{"hover, window moved", true, Meanwhile::movedALittle, 4, true},
        // Covered: the button's live frame would still hold the click; the list shows the
        // other window in front, whose content takes it.
        KnownClickCase{"hover, covered", true, Meanwhile::coveredByTheOther, 0, false},
        // The list is the same before and after; the stale button is replaced after the tap.
        KnownClickCase{"hover, full screen and back", true, Meanwhile::fullScreenAndBack, 0, true},
        // A disabled button does nothing for the window's own click; nor does the click.
        KnownClickCase{"dwell, disabled since", false, Meanwhile::disabled, 0, false},
        KnownClickCase{"hover, disabled since", true, Meanwhile::disabled, 0, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An application too slow for a whole hit test inside the time the system gives a tap:
// each click is either swallowed and reported (True Zoom) or the window's own, never both.
struct SlowClickCase {
    double latency;
    bool resting; // the pointer rested long enough for a dwell to begin, not for a hover
};

class SlowClickTest : public MonitorTest, public ::testing::WithParamInterface<SlowClickCase> {
protected:
    std::size_t deliveredCount(EventType type) {
        std::size_t n = 0;
        for (const auto& d : desktop.events().deliveries())
            n += d.type == type && d.window == left;
        return n;
    }
};

TEST_P(SlowClickTest, AClickIsTrueZoomOrTheWindowsOwnNeverBoth) {
    const auto& c = GetParam();
    world.findApp(pid)->latency = AnswerTimes::fixed(c.latency);
    startMonitor();
    move(centre(green(left)));
    if (c.resting) {
        // The short hit test times out; the patient look finds the button and the dwell runs.
        wait(ZoomButtonMonitor::patientLookDelay + 0.01);
        ASSERT_TRUE(monitor->pendingButton()) << c.latency;
        ASSERT_THAT(enters, IsEmpty()) << c.latency;
    }
    desktop.events().mouseDown();
    // Had the callback kept the mouse-down past the system's limit, the tap would be out.
    EXPECT_TRUE(desktop.events().tapEnabled(desktop.events().tapRefs().front())) << c.latency;
    desktop.events().mouseUp();
    wait(1);

    const bool zoomed = !clicks.empty();
    const std::size_t downs = deliveredCount(EventType::leftMouseDown);
    EXPECT_LE(clicks.size(), 1u) << c.latency;
    EXPECT_NE(zoomed, downs == 1) << c.latency << ": reported " << clicks.size()
                                  << ", mouse-downs delivered " << downs;
    // The window gets both halves of its click or neither.
    EXPECT_EQ(deliveredCount(EventType::leftMouseUp), downs) << c.latency;
    EXPECT_NE(world.findWindow(left)->fullscreen, zoomed) << c.latency;
    if (c.resting) {
        EXPECT_TRUE(zoomed) << c.latency << ": the dwell's button needs no new hit test";
    }
}

INSTANTIATE_TEST_SUITE_P(Latencies, SlowClickTest,
                         ::testing::Values(SlowClickCase{0.15, false}, SlowClickCase{0.2, false},
                                           SlowClickCase{0.24, false}, SlowClickCase{0.15, true},
                                           SlowClickCase{0.2, true}, SlowClickCase{0.24, true}),
                         [](const auto& info) {
                             return std::to_string(
                                        static_cast<int>(info.param.latency * 1000 + 0.5)) +
                                    (info.param.resting ? "msResting" : "msStraight");
                         });

TEST_F(MonitorTest, WithoutInputMonitoringClicksAreNativeAndHoversStillWork) {
    world.revoke(Permission::inputMonitoring);
    startMonitor();
    EXPECT_FALSE(monitor->clickInterceptionActive());
    EXPECT_EQ(desktop.events().tapCount(), 0u);
    hover(left);
    desktop.events().click();
    EXPECT_THAT(clicks, IsEmpty());
    EXPECT_TRUE(world.findWindow(left)->fullscreen);

    // Granted later, the next start adds the tap and nothing else.
    world.grant(Permission::inputMonitoring);
    monitor->start();
    EXPECT_TRUE(monitor->clickInterceptionActive());
    EXPECT_EQ(desktop.events().monitorCount(), 1u);
    EXPECT_EQ(logged("monitor start"), 1u);
    world.setFullScreen(left, false);
    desktop.events().click(centre(green(right)));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].window, right);
}

class DisabledTapTest : public MonitorTest,
                        public ::testing::WithParamInterface<SimEvents::TapDisabledReason> {};

TEST_P(DisabledTapTest, TheNoticeEnablesTheTapAgain) {
    startMonitor();
    desktop.events().disableTaps(GetParam());
    desktop.events().click(centre(green(left)));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(delivered(EventType::leftMouseDown));
}

TEST_P(DisabledTapTest, TheMouseUpOfASwallowedClickIsSwallowedAfterTheNotice) {
    startMonitor();
    move(centre(green(left)));
    desktop.events().mouseDown();
    // The notice comes with the mouse-up itself, and the tap turned back on sees it.
    desktop.events().disableTaps(GetParam());
    desktop.events().mouseUp();
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(delivered(EventType::leftMouseDown));
    EXPECT_FALSE(delivered(EventType::leftMouseUp))
        << "a mouse-up the window has no mouse-down for";

    // The swallow is over with that mouse-up: the next click elsewhere is the window's.
    desktop.events().click(contentPoint(right));
    EXPECT_TRUE(delivered(EventType::leftMouseDown));
    EXPECT_TRUE(delivered(EventType::leftMouseUp));
    EXPECT_EQ(clicks.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Reasons, DisabledTapTest,
                         ::testing::Values(SimEvents::TapDisabledReason::timeout,
                                           SimEvents::TapDisabledReason::userInput));

TEST_F(MonitorTest, RequestingInputMonitoringAsksTheSystem) {
    world.revoke(Permission::inputMonitoring);
    EXPECT_FALSE(ZoomButtonMonitor::requestInputMonitoring(desktop.permissions()));
    EXPECT_EQ(world.prompts(Permission::inputMonitoring), 1u);
    world.grant(Permission::inputMonitoring);
    EXPECT_TRUE(ZoomButtonMonitor::requestInputMonitoring(desktop.permissions()));
}

} // namespace
} // namespace gridmere::sim

namespace gridmere::sim {
namespace {

// Where the window list rules a green button out, no application is asked anything; where
// it cannot, one hit test asks each attribute once.
struct QuietSpotCase {
    const char* what;
    Point at;
};

class QuietSpots : public MonitorTest, public ::testing::WithParamInterface<QuietSpotCase> {
protected:
    QuietSpots() {
        // In front of Left, covering its title bar and green button (its own band ends left
        // of Left's button).
        open(launch("Cover"), "Cover", {40, 60, 400, 300});
    }
};

TEST_P(QuietSpots, AskNothing) {
    startMonitor();
    wait(1);
    const auto before = queries();
    move(GetParam().at);
    wait(0.5);
    EXPECT_EQ(queries() - before, 0u) << GetParam().what;
    EXPECT_FALSE(monitor->pendingButton());
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, QuietSpots,
    ::testing::Values(QuietSpotCase{"window content", {900, 300}},
                      QuietSpotCase{"the desktop", {650, 700}},
                      QuietSpotCase{"the menu bar", {800, 10}},
                      QuietSpotCase{"Left's green button under the window in front", {155, 114}},
                      QuietSpotCase{"a title bar far from its buttons", {1100, 114}}));

TEST_F(MonitorTest, AHitTestReadsEachAttributeOnceAndLearnsWhereTheButtonIs) {
    world.findApp(pid)->latency = AnswerTimes::fixed(0);
    startMonitor();
    wait(1);
    auto& ax = desktop.accessibility();
    ax.setJournal(true);
    // On Right's title bar near its buttons, but not on one: the title bar is asked.
    const Rect b = green(right);
    move({b.maxX() + 10, b.midY()});
    wait(0.5);
    std::map<std::tuple<ElementKind, std::uint32_t, std::string>, int> reads;
    for (const auto& call : ax.journal())
        if (call.kind == AXAttributeCall::Kind::read)
            ++reads[{call.element, call.window, call.attribute}];
    EXPECT_FALSE(reads.empty());
    for (const auto& [key, n] : reads)
        EXPECT_EQ(n, 1) << std::get<2>(key) << " read " << n << " times";
    EXPECT_FALSE(monitor->pendingButton());
    // The button's place is known now: elsewhere in the band of the same window nothing is
    // asked, and on the button it is found.
    const auto before = queries();
    move({b.maxX() + 20, b.midY() + 3});
    wait(0.5);
    EXPECT_EQ(queries(), before);
    move(centre(b));
    wait(ZoomButtonMonitor::dwell + 0.05);
    EXPECT_EQ(enters.size(), 1u);
}

} // namespace
} // namespace gridmere::sim
