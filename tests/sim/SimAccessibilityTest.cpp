/*
 * Tests the simulated accessibility API that the product's `WindowAccessor` uses. It covers
 * messaging timeouts and application latencies measured on the desktop's run-loop clock, how
 * writes are clamped, attribute types, hit testing, button presses, permission, element identity,
 * and the calls `setFrame` costs. The fixture gives a 1440 by 900 display, a "Notes" app and its
 * "Doc" window at 100,100,800,600 with a zoom button. Tests change that window's record or the app
 * directly, then read back through `Accessibility`. Time moves only on the simulated clock, so
 * waits are checked to within 1e-12.
 */
#include "accessibility/WindowAccessor.hpp"
#include "support/SimDesktop.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <unordered_set>
#include <vector>

namespace gridmere::sim {
namespace {

// Null when either read fails. Both values must hold `AXValueBox`; `std::get` throws for any other
// type.
std::optional<Rect> axFrameOf(Accessibility& ax, const AXElement& e) {
    auto p = ax.copyAttributeValue(e, "AXPosition");
    auto s = ax.copyAttributeValue(e, "AXSize");
    if (p.error != AXError::success || s.error != AXError::success)
        return std::nullopt;
    auto point = std::get<AXValueBox>(*p.value).getPoint();
    auto size = std::get<AXValueBox>(*s.value).getSize();
    return Rect{*point, *size};
}

// Failures come back as "<error>" or "<not a string>", so a failed expectation shows why instead
// of stopping the test.
std::string stringOf(Accessibility& ax, const AXElement& e, const char* attribute) {
    auto r = ax.copyAttributeValue(e, attribute);
    if (r.error != AXError::success || !r.value)
        return "<error>";
    auto* s = std::get_if<std::string>(&*r.value);
    return s ? *s : "<not a string>";
}

// Null both on a failed read and on a value that is not an element.
AXElement elementOf(Accessibility& ax, const AXElement& e, const char* attribute) {
    auto r = ax.copyAttributeValue(e, attribute);
    if (r.error != AXError::success || !r.value)
        return nullptr;
    auto* el = std::get_if<AXElement>(&*r.value);
    return el ? *el : nullptr;
}

// One display, one application with one window; the window's green button is a zoom
// button unless a test changes it.
class AccessibilityTest : public SimDesktopTest {
protected:
    AccessibilityTest() : SimDesktopTest("gridmere-sim-accessibility-unused") {
        world.attachDisplay(World::makeDisplay("Main", {0, 0, 1440, 900}));
        pid = launch("Notes");
        // The lambda edits the window record before it is opened.
        number = open(pid, "Doc", {100, 100, 800, 600},
                      [](SimWindow& w) { w.button = GreenButtonKind::zoom; });
    }

    // Builds a new reference from the current record on each call. `record()` dereferences
    // `findWindow`, so it must not be used after the window is closed.
    AXElement window() { return SimAccessibility::windowElement(*world.findWindow(number)); }
    SimWindow& record() { return *world.findWindow(number); }

    // Bound when the fixture is built, before the constructor body runs.
    Accessibility& ax = desktop.accessibility();
    std::int32_t pid = 0;
    std::uint32_t number = 0;
};

// ---------------------------------------------------------------------------------------
// An application that does not answer

struct TimeoutCase {
    const char* name;
    // Zero means no timeout is set on the element.
    float elementTimeout;    // 0: none set on the element
    float systemWideTimeout; // 0: no process-wide default
    // In seconds on the run-loop clock.
    double expectedWait;
};
// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const TimeoutCase& c) {
    return os << c.name;
}

class UnresponsiveApp : public AccessibilityTest,
                        public ::testing::WithParamInterface<TimeoutCase> {};

// Precedence is the element's own timeout, then the process-wide default, then the 6 s system
// default. In OwnTimeout, 0.25 wins over 0.05.
TEST_P(UnresponsiveApp, EveryCallWaitsForTheTimeoutAndFails) {
    const auto& c = GetParam();
    world.findApp(pid)->unresponsive = true;
    // The process-wide default is set through the system-wide element.
    if (c.systemWideTimeout > 0)
        ax.setMessagingTimeout(ax.createSystemWide(), c.systemWideTimeout);
    auto app = ax.createApplication(pid);
    auto win = window();
    // Set on the application and on the window separately, because a timeout belongs to a
    // reference.
    if (c.elementTimeout > 0) {
        ax.setMessagingTimeout(app, c.elementTimeout);
        ax.setMessagingTimeout(win, c.elementTimeout);
    }
    // Advances only by the simulated waits, so the differences below are exact waits.
    auto& clock = desktop.runLoop();

    double before = clock.now();
    EXPECT_EQ(ax.copyAttributeValue(app, "AXWindows").error, AXError::cannotComplete);
    EXPECT_NEAR(clock.now() - before, c.expectedWait, 1e-12);

    before = clock.now();
    EXPECT_EQ(ax.setAttributeValue(win, "AXPosition", AXValueBox::point({0, 0})),
              AXError::cannotComplete);
    EXPECT_NEAR(clock.now() - before, c.expectedWait, 1e-12);
    // The failed write must leave the frame as it was.
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600})) << "the write did not land";

    // A part element is a new reference and needs its own timeout.
    auto button =
        SimAccessibility::partElement(record(), ElementKind::button, titlebar::Button::zoom);
    if (c.elementTimeout > 0)
        ax.setMessagingTimeout(button, c.elementTimeout);
    before = clock.now();
    EXPECT_EQ(ax.performAction(button, "AXPress"), AXError::cannotComplete);
    EXPECT_NEAR(clock.now() - before, c.expectedWait, 1e-12);

    // The process id is known without asking the application.
    before = clock.now();
    // Answered from the reference itself: the clock does not move at all.
    EXPECT_EQ(ax.getPid(win).pid, pid);
    EXPECT_EQ(clock.now(), before);
}

// Test names come from `TimeoutCase::name`.
INSTANTIATE_TEST_SUITE_P(Timeouts, UnresponsiveApp,
                         ::testing::Values(TimeoutCase{"OwnTimeout", 0.25f, 0.05f, 0.25},
                                           TimeoutCase{"ProcessDefault", 0, 0.05f, 0.05},
                                           TimeoutCase{"SystemDefault", 0, 0, 6.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hit test over an unresponsive app waits the system-wide element's timeout, 0.05 s, and returns
// no element.
TEST_F(AccessibilityTest, HitTestOverAnUnresponsiveAppWaitsOnTheSystemWideTimeout) {
    world.findApp(pid)->unresponsive = true;
    // Once responsive, it answers at once: the clock shows the wait alone.
    world.findApp(pid)->latency = AnswerTimes::fixed(0);
    auto systemWide = ax.createSystemWide();
    ax.setMessagingTimeout(systemWide, 0.05f);
    const double before = desktop.runLoop().now();
    auto hit = ax.copyElementAtPosition(systemWide, 400, 400);
    EXPECT_EQ(hit.error, AXError::cannotComplete);
    EXPECT_EQ(hit.element, nullptr);
    EXPECT_NEAR(desktop.runLoop().now() - before, 0.05, 1e-12);

    // A responsive application answers at once.
    world.findApp(pid)->unresponsive = false;
    EXPECT_EQ(ax.copyElementAtPosition(systemWide, 400, 400).error, AXError::success);
    // Still 0.05 since `before`: the successful call took no time.
    EXPECT_NEAR(desktop.runLoop().now() - before, 0.05, 1e-12);
}

// ---------------------------------------------------------------------------------------
// A slow application

TEST_F(AccessibilityTest, AHealthyApplicationAnswersInAFewMillisecondsTheSameWayEveryRun) {
    // The default of every application: 1 to 40 ms a call, most far less, in a sequence
    // fixed by the application's name.
    auto w = window();
    // Above the 40 ms ceiling, so none of the 400 calls time out.
    ax.setMessagingTimeout(w, 0.25f);
    std::vector<double> times;
    for (int i = 0; i < 400; ++i) {
        const double before = desktop.runLoop().now();
        ASSERT_EQ(ax.copyAttributeValue(w, "AXPosition").error, AXError::success);
        times.push_back(desktop.runLoop().now() - before);
    }
    for (double t : times) {
        // Every wait lies between `healthyLeast` and `healthyLeast + healthySpread`.
        EXPECT_GE(t, AnswerTimes::healthyLeast - 1e-12);
        EXPECT_LE(t, AnswerTimes::healthyLeast + AnswerTimes::healthySpread + 1e-12);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // The median is under 5 ms, and the slowest call is over 20 ms.
    EXPECT_LT(sorted[sorted.size() / 2], 0.005) << "half the calls take a few milliseconds";
    EXPECT_GT(sorted.back(), 0.02) << "and some take tens";

    // Another application of the same name answers in the same sequence; one of another
    // name in its own.
    AnswerTimes same = World::makeApp("Notes").latency;
    AnswerTimes other = World::makeApp("Mail").latency;
    std::vector<double> sameTimes, otherTimes;
    for (std::size_t i = 0; i < times.size(); ++i) {
        sameTimes.push_back(same.next());
        otherTimes.push_back(other.next());
    }
    EXPECT_EQ(world.findApp(pid)->name, "Notes");
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(sameTimes[i], times[i], 1e-12) << "call " << i;
    // A "Mail" sequence differs somewhere in its 400 draws.
    EXPECT_NE(otherTimes, sameTimes);
}

// Each successful call waits the fixed 0.08 s, so the read and the write together take 0.16 s from
// `before`.
TEST_F(AccessibilityTest, ASlowApplicationAnswersAfterItsLatency) {
    world.findApp(pid)->latency = AnswerTimes::fixed(0.08);
    auto w = window();
    ax.setMessagingTimeout(w, 0.25f);
    const double before = desktop.runLoop().now();
    const auto position = ax.copyAttributeValue(w, "AXPosition");
    EXPECT_EQ(position.error, AXError::success);
    EXPECT_NEAR(desktop.runLoop().now() - before, 0.08, 1e-12);
    EXPECT_EQ(ax.setAttributeValue(w, "AXPosition", AXValueBox::point({300, 200})),
              AXError::success);
    // A write that answered is already applied when the call returns.
    EXPECT_EQ(record().frame, (Rect{300, 200, 800, 600})) << "a write that answered has landed";
    EXPECT_NEAR(desktop.runLoop().now() - before, 0.16, 1e-12);
}

TEST_F(AccessibilityTest, AWriteThatTimedOutStillLandsAfterTheLatency) {
    world.findApp(pid)->latency = AnswerTimes::fixed(0.3);
    auto w = window();
    ax.setMessagingTimeout(w, 0.05f);
    const double before = desktop.runLoop().now();
    EXPECT_EQ(ax.setAttributeValue(w, "AXPosition", AXValueBox::point({300, 200})),
              AXError::cannotComplete);
    EXPECT_NEAR(desktop.runLoop().now() - before, 0.05, 1e-12) << "the caller waited its timeout";
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600})) << "not yet";
    EXPECT_EQ(ax.copyAttributeValue(w, "AXPosition").error, AXError::cannotComplete)
        << "a read that times out has no late effect";
    // Brings the clock to 0.3 s after the write call.
    desktop.runLoop().runFor(0.2);
    EXPECT_EQ(record().frame, (Rect{300, 200, 800, 600})) << "carried out 0.3 s after the call";

    // So is an action; a window closed in the meantime takes nothing.
    auto zoom =
        SimAccessibility::partElement(record(), ElementKind::button, titlebar::Button::zoom);
    ax.setMessagingTimeout(zoom, 0.05f);
    // The timed-out press zooms once its 0.3 s latency has passed.
    EXPECT_EQ(ax.performAction(zoom, "AXPress"), AXError::cannotComplete);
    desktop.runLoop().runFor(0.3);
    // The zoom fills the visible frame below the 25 point menu bar.
    EXPECT_EQ(record().frame, (Rect{0, 25, 1440, 875})) << "zoomed late";
    // This write is still pending when the window closes. The run afterwards must neither bring
    // the window back nor fail.
    ax.setAttributeValue(w, "AXPosition", AXValueBox::point({10, 10}));
    world.closeWindow(number);
    desktop.runLoop().runFor(1);
    EXPECT_EQ(world.findWindow(number), nullptr);
}

// The app follows each write at once. After `bounceBackDelay` it returns to the frame from before
// the first of them, not to one in between.
TEST_F(AccessibilityTest, ABouncingApplicationReturnsToItsOwnFrame) {
    world.findApp(pid)->bounceBack = true;
    auto w = window();
    ax.setAttributeValue(w, "AXSize", AXValueBox::size({700, 500}));
    ax.setAttributeValue(w, "AXPosition", AXValueBox::point({300, 200}));
    EXPECT_EQ(record().frame, (Rect{300, 200, 700, 500})) << "it went along at first";
    desktop.runLoop().runFor(SimApp::bounceBackDelay);
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600})) << "back to before the first write";
    // A move made through the world, not through accessibility, is not undone.
    world.moveWindow(number, {50, 60, 400, 300});
    desktop.runLoop().runFor(1);
    EXPECT_EQ(record().frame, (Rect{50, 60, 400, 300})) << "a user's move stays";
}

// Both references are equal as elements, but only one carries the timeout. The other waits
// `systemDefaultTimeout`.
TEST_F(AccessibilityTest, TimeoutBelongsToTheReferenceNotToTheElement) {
    world.findApp(pid)->unresponsive = true;
    auto withTimeout = ax.createApplication(pid);
    auto without = ax.createApplication(pid);
    ax.setMessagingTimeout(withTimeout, 0.25f);
    ASSERT_TRUE(axEqual(withTimeout, without));

    double before = desktop.runLoop().now();
    ax.copyAttributeValue(without, "AXWindows");
    EXPECT_DOUBLE_EQ(desktop.runLoop().now() - before, SimAccessibility::systemDefaultTimeout);

    // Zero puts a reference back on the default.
    ax.setMessagingTimeout(withTimeout, 0);
    before = desktop.runLoop().now();
    ax.copyAttributeValue(withTimeout, "AXWindows");
    EXPECT_DOUBLE_EQ(desktop.runLoop().now() - before, SimAccessibility::systemDefaultTimeout);
}

// ---------------------------------------------------------------------------------------
// Writes the application limits

TEST_F(AccessibilityTest, SizeWritesAreClampedToTheMinimumSize) {
    // The minimum clamps each side on its own: 200 becomes 400 while 500 stays, and 100 becomes
    // 300 while 900 stays.
    record().minSize = Size{400, 300};
    EXPECT_EQ(ax.setAttributeValue(window(), "AXSize", AXValueBox::size({200, 500})),
              AXError::success);
    EXPECT_EQ(record().frame, (Rect{100, 100, 400, 500}));
    EXPECT_EQ(ax.setAttributeValue(window(), "AXSize", AXValueBox::size({900, 100})),
              AXError::success);
    EXPECT_EQ(record().frame, (Rect{100, 100, 900, 300}));
}

// What an application makes of a size written to its window at (100,100) on a display of
// 1440 by 900 whose visible frame is 1440 by 875.
struct SizeCase {
    // A limit left as nullopt means there is no such limit.
    const char* name;
    std::optional<Size> min, max, step;
    Size requested;
    Size expected;
};
std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.name;
}

class SizeWrites : public AccessibilityTest, public ::testing::WithParamInterface<SizeCase> {};

// All three limits are assigned in every case, so a case never inherits one from another.
TEST_P(SizeWrites, AreLimitedAsTheApplicationAndTheScreenAllow) {
    const auto& c = GetParam();
    record().minSize = c.min;
    record().maxSize = c.max;
    record().sizeStep = c.step;
    EXPECT_EQ(ax.setAttributeValue(window(), "AXSize", AXValueBox::size(c.requested)),
              AXError::success);
    EXPECT_EQ(record().frame, (Rect{{100, 100}, c.expected}));
}

// For Steps, the width is 200 plus a multiple of 7 at most 500, which is 494, and the height is
// 100 plus a multiple of 14 at most 300, which is 296. StepsFromNothing counts from 0: 505 becomes
// 500 and 319 becomes 300. When the minimum conflicts with the maximum or the screen, the minimum
// wins.
INSTANTIATE_TEST_SUITE_P(
    Limits, SizeWrites,
    ::testing::Values(
        SizeCase{"Free", {}, {}, {}, {500, 300}, {500, 300}},
        SizeCase{"Maximum", {}, Size{600, 400}, {}, {900, 700}, {600, 400}},
        SizeCase{"TheScreen", {}, {}, {}, {2000, 1200}, {1440, 875}},
        // Cells of 7 by 14 counted from the minimum size; the largest that fits.
        SizeCase{"Steps", Size{200, 100}, {}, Size{7, 14}, {500, 300}, {494, 296}},
        SizeCase{"StepsFromNothing", {}, {}, Size{10, 20}, {505, 319}, {500, 300}},
        SizeCase{"StepsBelowTheMinimum", Size{200, 100}, {}, Size{7, 14}, {50, 50}, {200, 100}},
        SizeCase{"MinimumOverMaximum", Size{700, 500}, Size{600, 400}, {}, {650, 450}, {700, 500}},
        SizeCase{"MinimumOverTheScreen", Size{1600, 1000}, {}, {}, {300, 300}, {1600, 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen limit is the window's current one: the large display lies right of the main one, at x
// 1440.
TEST_F(AccessibilityTest, SizeIsLimitedByTheScreenTheWindowIsOnNow) {
    world.attachDisplay(World::makeDisplay("Large", {1440, 0, 2560, 1440}));
    const Size big{2400, 1300};
    // Written on the small screen, the size is cut to it; once the window is on the large
    // one, the same size sticks: hence size, position, size.
    ax.setAttributeValue(window(), "AXSize", AXValueBox::size(big));
    // Cut to the main display's visible frame.
    EXPECT_EQ(record().frame.size(), (Size{1440, 875}));
    // Moves the window onto the large display before the size is written again.
    ax.setAttributeValue(window(), "AXPosition", AXValueBox::point({1500, 100}));
    ax.setAttributeValue(window(), "AXSize", AXValueBox::size(big));
    EXPECT_EQ(record().frame, (Rect{1500, 100, 2400, 1300}));
}

struct TopCase {
    const char* name;
    Point written;
    Point expected;
};
std::ostream& operator<<(std::ostream& os, const TopCase& c) {
    return os << c.name;
}

class PositionWrites : public AccessibilityTest, public ::testing::WithParamInterface<TopCase> {};

// The second display sits directly above the main one, with its own 25 point menu bar.
TEST_P(PositionWrites, KeepTheTopEdgeBelowTheMenuBarAndTheTitleBarOnADisplay) {
    // A second display above the first, with its own menu bar.
    world.attachDisplay(World::makeDisplay("Above", {0, -900, 1440, 900}));
    const auto& c = GetParam();
    ax.setAttributeValue(window(), "AXPosition", AXValueBox::point(c.written));
    EXPECT_EQ(record().frame.origin(), c.expected);
}

// Tops under a menu bar drop to 25 below the display's top, as in -890 becoming -875. A window
// keeping some title bar on a display stays put: at -790, 10 of its 800 points remain. One with
// none left is pulled back until 40 points show: -760 + 800 = 40, and 1400 + 40 = 1440. At the
// bottom, 872 + 28 = 900, where 28 is the title bar's height, since content starts at y 128 for a
// window at y 100.
INSTANTIATE_TEST_SUITE_P(
    MenuBar, PositionWrites,
    ::testing::Values(TopCase{"BelowIt", {100, 25}, {100, 25}},
                      TopCase{"UnderIt", {100, 10}, {100, 25}},
                      TopCase{"OnTheDisplayAbove", {100, -400}, {100, -400}},
                      TopCase{"UnderTheMenuBarAbove", {100, -890}, {100, -875}},
                      TopCase{"AboveEveryDisplay", {100, -1200}, {100, -875}},
                      // Some of the title bar stays on a display, so
                      // the user can drag the window back.
                      TopCase{"MostlyOffTheLeftEdge", {-790, 300}, {-790, 300}},
                      TopCase{"OffToTheSide", {3000, 10}, {1400, 25}},
                      TopCase{"LeftOfEveryDisplay", {-3000, 300}, {-760, 300}},
                      TopCase{"BelowEveryDisplay", {100, 2000}, {100, 872}},
                      TopCase{"AboveAndLeftOfEveryDisplay", {-3000, -1200}, {-760, -875}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each subrole kind maps to its attribute string.
TEST_F(AccessibilityTest, WindowsReportTheirSubroles) {
    const std::pair<WindowSubrole, const char*> cases[] = {
        {WindowSubrole::standard, "AXStandardWindow"},
        {WindowSubrole::dialog, "AXDialog"},
        {WindowSubrole::floating, "AXFloatingWindow"},
        {WindowSubrole::systemDialog, "AXSystemDialog"},
        {WindowSubrole::unknown, "AXUnknown"}};
    for (const auto& [subrole, name] : cases) {
        record().subrole = subrole;
        EXPECT_EQ(stringOf(ax, window(), "AXSubrole"), name);
    }
}

// Reads AXEnabled of the named button of the current window.
TEST_F(AccessibilityTest, DisabledGreenButtonSaysSoAndTakesNoPress) {
    const auto enabled = [&](const char* button) {
        return ax.copyAttributeValue(elementOf(ax, window(), button), "AXEnabled").value;
    };
    EXPECT_EQ(enabled("AXZoomButton"), AXAttributeValue(AXBoolean{true}));
    record().greenDisabled = true;
    // Only the green button is disabled; the close button stays enabled.
    EXPECT_EQ(enabled("AXZoomButton"), AXAttributeValue(AXBoolean{false}));
    EXPECT_EQ(enabled("AXCloseButton"), AXAttributeValue(AXBoolean{true}));
    EXPECT_NE(ax.performAction(elementOf(ax, window(), "AXZoomButton"), "AXPress"),
              AXError::success);
    // A press through the world, as by the user, also leaves the frame unchanged.
    world.pressButton(number, titlebar::Button::zoom);
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600}));

    record().greenDisabled = false;
    // A window that cannot be resized also reports its zoom button disabled.
    record().fixed = true;
    EXPECT_EQ(enabled("AXZoomButton"), AXAttributeValue(AXBoolean{false}))
        << "a window that cannot be resized";
}

// An overlay covering the whole display lies in front of "Doc". Because it passes the mouse
// through, the hit lands on Doc's zoom button.
TEST_F(AccessibilityTest, HitTestingGoesThroughAWindowThatLetsTheMouseThrough) {
    auto overlay = World::makeWindow(pid, "Overlay", {0, 0, 1440, 900});
    overlay.passThrough = true;
    world.openWindow(overlay);
    auto hit = ax.copyElementAtPosition(ax.createSystemWide(), 155, 114);
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_EQ(stringOf(ax, hit.element, "AXSubrole"), "AXZoomButton");
    EXPECT_EQ(SimAccessibility::describe(hit.element)->window(), number);
}

// Native zoom toggles between the standard size at the same top-left corner and the previous
// frame.
TEST_F(AccessibilityTest, NativeZoomGoesToTheStandardFrame) {
    // Its own size, kept at the top-left corner; pushed inside the visible frame where the
    // corner would take it out; the visible frame without one, within the maximum size.
    record().standardSize = Size{1000, 700};
    world.zoomNatively(number);
    EXPECT_EQ(record().frame, (Rect{100, 100, 1000, 700}));
    world.zoomNatively(number);
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600}));

    // At 900,500, a 1000 by 700 frame would run past the visible frame. It is pushed to x 1440 −
    // 1000 = 440 and y 25 + 875 − 700 = 200.
    world.moveWindow(number, {900, 500, 300, 200});
    world.zoomNatively(number);
    EXPECT_EQ(record().frame, (Rect{440, 200, 1000, 700}));

    world.moveWindow(number, {100, 100, 800, 600});
    // Without a standard size, zoom uses the visible frame, here capped to 1200 wide by the
    // maximum size; the height of 875 is under its 2000.
    record().standardSize.reset();
    record().maxSize = Size{1200, 2000};
    world.zoomNatively(number);
    EXPECT_EQ(record().frame, (Rect{0, 25, 1200, 875}));
}

// Both refusals must leave the frame unchanged.
TEST_F(AccessibilityTest, FixedAndFullScreenWindowsRefuseMovesAndResizes) {
    const Rect start = record().frame;
    record().fixed = true;
    EXPECT_NE(ax.setAttributeValue(window(), "AXPosition", AXValueBox::point({0, 25})),
              AXError::success);
    EXPECT_NE(ax.setAttributeValue(window(), "AXSize", AXValueBox::size({300, 300})),
              AXError::success);
    EXPECT_EQ(record().frame, start);

    record().fixed = false;
    // Full screen takes the whole display, menu bar included, and the position write is refused.
    world.setFullScreen(number, true);
    EXPECT_NE(ax.setAttributeValue(window(), "AXPosition", AXValueBox::point({0, 25})),
              AXError::success);
    EXPECT_EQ(record().frame, (Rect{0, 0, 1440, 900}));
}

// A wrong value type is illegalArgument, while a title, which the window does not let be set, is
// attributeUnsupported. Neither changes the record.
TEST_F(AccessibilityTest, WritesOfTheWrongTypeAreIllegal) {
    EXPECT_EQ(ax.setAttributeValue(window(), "AXPosition", AXValueBox::size({1, 1})),
              AXError::illegalArgument);
    EXPECT_EQ(ax.setAttributeValue(window(), "AXSize", std::string("big")),
              AXError::illegalArgument);
    EXPECT_EQ(ax.setAttributeValue(window(), "AXTitle", std::string("New")),
              AXError::attributeUnsupported);
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600}));
    EXPECT_EQ(record().title, "Doc");
}

// While enhanced UI is on, this app shifts each written position by `enhancedMisplacement` on both
// axes.
TEST_F(AccessibilityTest, EnhancedInterfaceMisplacesPositionWritesUntilSwitchedOff) {
    auto& app = *world.findApp(pid);
    app.misplacesWhileEnhanced = true;
    app.enhancedUI = true;
    ax.setAttributeValue(window(), "AXPosition", AXValueBox::point({200, 50}));
    EXPECT_EQ(record().frame.origin(),
              (Point{200 + World::enhancedMisplacement, 50 + World::enhancedMisplacement}));

    // The accessor switches the flag off around its writes and back on afterwards.
    WindowAccessor accessor(desktop.platform());
    // The frame lands exactly, and the flag is left on as it was.
    accessor.setFrame(window(), {0, 25, 720, 875});
    EXPECT_EQ(record().frame, (Rect{0, 25, 720, 875}));
    EXPECT_TRUE(app.enhancedUI);

    // Without the flag the same application places exactly.
    app.enhancedUI = false;
    ax.setAttributeValue(window(), "AXPosition", AXValueBox::point({300, 60}));
    EXPECT_EQ(record().frame.origin(), (Point{300, 60}));
}

// ---------------------------------------------------------------------------------------
// The tree

TEST_F(AccessibilityTest, WindowAttributesHaveTheirTypes) {
    // Frames come back as AXValueBox, flags as AXBoolean, and the parent is an element equal to
    // the application.
    auto w = window();
    EXPECT_EQ(stringOf(ax, w, "AXRole"), "AXWindow");
    EXPECT_EQ(stringOf(ax, w, "AXSubrole"), "AXStandardWindow");
    EXPECT_EQ(stringOf(ax, w, "AXTitle"), "Doc");
    EXPECT_EQ(axFrameOf(ax, w), (Rect{100, 100, 800, 600}));
    EXPECT_EQ(*ax.copyAttributeValue(w, "AXMinimized").value, AXAttributeValue(AXBoolean{false}));
    EXPECT_EQ(*ax.copyAttributeValue(w, "AXFullScreen").value, AXAttributeValue(AXBoolean{false}));
    EXPECT_TRUE(axEqual(elementOf(ax, w, "AXParent"), ax.createApplication(pid)));
    // An unknown attribute is reported as unsupported, not as an empty value.
    EXPECT_EQ(ax.copyAttributeValue(w, "AXNoSuchThing").error, AXError::attributeUnsupported);

    auto app = ax.createApplication(pid);
    EXPECT_EQ(stringOf(ax, app, "AXRole"), "AXApplication");
    EXPECT_EQ(*ax.copyAttributeValue(app, "AXEnhancedUserInterface").value,
              AXAttributeValue(AXBoolean{false}));
}

// Only the attribute matching the green button's kind answers; with none, both attributes are
// null. Either button sits in the zoom slot of the title bar.
TEST_F(AccessibilityTest, GreenButtonIsAnsweredByItsKind) {
    struct Case {
        GreenButtonKind kind;
        const char* present; // the attribute that answers, or null
        const char* subrole;
    };
    for (const auto& c :
         {Case{GreenButtonKind::zoom, "AXZoomButton", "AXZoomButton"},
          Case{GreenButtonKind::fullscreen, "AXFullScreenButton", "AXFullScreenButton"},
          Case{GreenButtonKind::none, nullptr, nullptr}}) {
        record().button = c.kind;
        for (const char* attribute : {"AXZoomButton", "AXFullScreenButton"}) {
            auto button = elementOf(ax, window(), attribute);
            if (c.present && std::string(attribute) == c.present) {
                ASSERT_NE(button, nullptr) << attribute;
                EXPECT_EQ(stringOf(ax, button, "AXRole"), "AXButton");
                EXPECT_EQ(stringOf(ax, button, "AXSubrole"), c.subrole);
                EXPECT_EQ(axFrameOf(ax, button),
                          titlebar::buttonFrame(record().frame, titlebar::Button::zoom));
            } else {
                EXPECT_EQ(button, nullptr) << attribute << " of kind " << int(c.kind);
            }
        }
    }
    EXPECT_EQ(stringOf(ax, elementOf(ax, window(), "AXCloseButton"), "AXSubrole"), "AXCloseButton");
    EXPECT_EQ(stringOf(ax, elementOf(ax, window(), "AXMinimizeButton"), "AXSubrole"),
              "AXMinimizeButton");
}

// Windows of other Spaces and of other apps are left out, while minimized and full-screen ones are
// listed. After `raiseWindow`, "Doc" is first; "Full", opened after "Minimized", comes before it.
TEST_F(AccessibilityTest, ApplicationWindowsAreThoseOfTheCurrentSpaceFrontToBack) {
    const auto minimized = world.openWindow([&] {
        auto w = World::makeWindow(pid, "Minimized", {0, 30, 300, 200});
        w.minimized = true;
        return w;
    }());
    const auto full = world.openWindow([&] {
        auto w = World::makeWindow(pid, "Full", {0, 30, 300, 200});
        w.fullscreen = true;
        return w;
    }());
    world.openWindow([&] {
        auto w = World::makeWindow(pid, "Elsewhere", {0, 30, 300, 200});
        w.otherSpace = true;
        return w;
    }());
    const auto other = world.launchApp(World::makeApp("Mail"));
    world.openWindow(World::makeWindow(other, "Inbox", {0, 30, 300, 200}));
    world.raiseWindow(number);

    auto list = ax.copyAttributeValue(ax.createApplication(pid), "AXWindows");
    ASSERT_EQ(list.error, AXError::success);
    const auto& elements = std::get<std::vector<AXElement>>(*list.value);
    std::vector<std::uint32_t> numbers;
    for (const auto& e : elements)
        numbers.push_back(SimAccessibility::describe(e)->window());
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{number, full, minimized}));
}

TEST_F(AccessibilityTest, MistypedAttributesAnswerWithText) {
    // The window answers AXPosition as text; AXSize keeps its AXValueBox.
    record().mistypedAttributes = {"AXPosition"};
    world.findApp(pid)->mistypedAttributes = {"AXWindows", "AXEnhancedUserInterface"};
    auto position = ax.copyAttributeValue(window(), "AXPosition");
    ASSERT_EQ(position.error, AXError::success);
    EXPECT_TRUE(std::holds_alternative<std::string>(*position.value));
    EXPECT_TRUE(
        std::holds_alternative<AXValueBox>(*ax.copyAttributeValue(window(), "AXSize").value));

    auto app = ax.createApplication(pid);
    EXPECT_TRUE(
        std::holds_alternative<std::string>(*ax.copyAttributeValue(app, "AXWindows").value));
    EXPECT_TRUE(std::holds_alternative<std::string>(
        *ax.copyAttributeValue(app, "AXEnhancedUserInterface").value));

    // The product reads such a window as having no frame.
    WindowAccessor accessor(desktop.platform());
    // A string position gives `WindowAccessor` no frame at all.
    EXPECT_EQ(accessor.frame(window()), std::nullopt);
}

// Reads, writes and presses through references made before the close all fail as invalid. `getPid`
// still answers from the reference.
TEST_F(AccessibilityTest, ClosedWindowsAndQuitApplicationsAreInvalid) {
    auto w = window();
    auto button = elementOf(ax, w, "AXCloseButton");
    world.closeWindow(number);
    EXPECT_EQ(ax.copyAttributeValue(w, "AXTitle").error, AXError::invalidUIElement);
    EXPECT_EQ(ax.setAttributeValue(w, "AXPosition", AXValueBox::point({0, 0})),
              AXError::invalidUIElement);
    EXPECT_EQ(ax.performAction(button, "AXPress"), AXError::invalidUIElement);
    EXPECT_EQ(ax.getPid(w).pid, pid);

    auto app = ax.createApplication(pid);
    world.quitApp(pid);
    EXPECT_EQ(ax.copyAttributeValue(app, "AXWindows").error, AXError::invalidUIElement);
}

// With the permission revoked, calls that reach an application or the system are refused with
// apiDisabled.
TEST_F(AccessibilityTest, WithoutThePermissionOnlyLocalCallsWork) {
    world.revoke(Permission::accessibility);
    auto systemWide = ax.createSystemWide();
    auto app = ax.createApplication(pid);
    EXPECT_EQ(ax.copyAttributeValue(app, "AXWindows").error, AXError::apiDisabled);
    EXPECT_EQ(ax.setAttributeValue(window(), "AXPosition", AXValueBox::point({0, 0})),
              AXError::apiDisabled);
    EXPECT_EQ(ax.copyElementAtPosition(systemWide, 400, 400).error, AXError::apiDisabled);
    auto close = SimAccessibility::partElement(record(), ElementKind::button);
    EXPECT_EQ(ax.performAction(close, "AXPress"), AXError::apiDisabled);
    // The refused close press left the window open.
    EXPECT_EQ(world.windows().size(), 1u);

    // Asking with `false` does not prompt, but asking with `true` prompts once.
    EXPECT_FALSE(ax.isProcessTrustedWithOptions(false));
    EXPECT_EQ(world.prompts(Permission::accessibility), 0u);
    EXPECT_FALSE(ax.isProcessTrustedWithOptions(true));
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u);

    // Unlike Screen Recording, the grant takes effect at once, without a relaunch.
    world.grant(Permission::accessibility);
    EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u) << "no prompt once trusted";
    EXPECT_EQ(ax.copyAttributeValue(app, "AXWindows").error, AXError::success);
}

// Two separately created references are different pointers, yet they compare equal and hash alike.
TEST_F(AccessibilityTest, SeparatelyCreatedReferencesDenoteOneElement) {
    auto a = ax.createApplication(pid);
    auto b = ax.createApplication(pid);
    ASSERT_NE(a, b);
    EXPECT_TRUE(axEqual(a, b));
    EXPECT_EQ(a->hash(), b->hash());

    // The window found by a hit test is the window the application lists.
    auto listed = std::get<std::vector<AXElement>>(*ax.copyAttributeValue(a, "AXWindows").value);
    auto hit = ax.copyElementAtPosition(ax.createSystemWide(), 400, 400).element;
    // The hit element's AXWindow is the same element as the one AXWindows lists.
    auto owner = elementOf(ax, hit, "AXWindow");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(axEqual(owner, listed[0]));
    EXPECT_EQ(AXElementKey{owner}, AXElementKey{listed[0]});

    // Seven references name four elements: the hit owner, the listed window and `window()` are one
    // window, and `a` and `b` are one application.
    std::unordered_set<AXElementKey> keys{{owner},
                                          {listed[0]},
                                          {window()},
                                          {elementOf(ax, window(), "AXCloseButton")},
                                          {elementOf(ax, window(), "AXMinimizeButton")},
                                          {a},
                                          {b}};
    EXPECT_EQ(keys.size(), 4u) << "window, two buttons, application";

    // The same title and frame in the same app still make a different element.
    const auto second = world.openWindow(World::makeWindow(pid, "Doc", {100, 100, 800, 600}));
    EXPECT_FALSE(axEqual(window(), SimAccessibility::windowElement(*world.findWindow(second))));
}

// ---------------------------------------------------------------------------------------
// Hit-testing

struct HitCase {
    const char* name;
    Point point;
    // With a null role, the hit test must fail.
    const char* role; // null: nothing there
    const char* subrole;
    // Zero means the point belongs to a window of this app.
    std::int32_t systemPid = 0; // the menu bar, the Dock or the desktop
};
std::ostream& operator<<(std::ostream& os, const HitCase& c) {
    return os << c.name;
}

class ElementAtPosition : public AccessibilityTest,
                          public ::testing::WithParamInterface<HitCase> {};

// "Back" shows around "Doc". "Min", "Away" and "Ghost" are opened later in front of "Doc" but must
// be skipped because they are minimized, on another Space or hidden.
TEST_P(ElementAtPosition, IsTheDeepestElementOfTheFrontWindow) {
    const auto& c = GetParam();
    // Behind "Doc" (100,100,800,600): a window that shows around it, a minimized one, one
    // on another Space and one of a hidden application, all in front of "Doc".
    const auto back = world.openWindow(World::makeWindow(pid, "Back", {0, 30, 1440, 860}));
    // Places a Dock at the bottom of "Main".
    world.setDock("Main", DockEdge::bottom, 6);
    world.raiseWindow(number);
    auto add = [&](const char* title, auto change) {
        auto w = World::makeWindow(pid, title, {90, 90, 500, 500});
        change(w);
        world.openWindow(w);
    };
    add("Min", [](SimWindow& w) { w.minimized = true; });
    add("Away", [](SimWindow& w) { w.otherSpace = true; });
    const auto hidden = world.launchApp([] {
        auto app = World::makeApp("Hidden");
        app.hidden = true;
        return app;
    }());
    world.openWindow(World::makeWindow(hidden, "Ghost", {90, 90, 500, 500}));

    auto hit = ax.copyElementAtPosition(ax.createSystemWide(), static_cast<float>(c.point.x),
                                        static_cast<float>(c.point.y));
    if (!c.role) {
        EXPECT_NE(hit.error, AXError::success);
        return;
    }
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_EQ(stringOf(ax, hit.element, "AXRole"), c.role);
    if (c.subrole) {
        EXPECT_EQ(stringOf(ax, hit.element, "AXSubrole"), c.subrole);
    }
    const auto* e = SimAccessibility::describe(hit.element);
    if (c.systemPid != 0) {
        // The system's own surfaces belong to its processes and lead to no window.
        EXPECT_EQ(e->pid(), c.systemPid);
        EXPECT_FALSE(ax.copyAttributeValue(hit.element, "AXWindow").value);
        return;
    }
    // Points above or left of Doc's top-left corner can only fall on "Back".
    const bool onBack = c.point.x < 100 || c.point.y < 100;
    EXPECT_EQ(e->window(), onBack ? back : number);
}

// The title bar ends where content starts, at y 128, so 127.5 is still the title bar's group and
// 128 is the content area. Back spans y 30 to 890, so y 891 is desktop and 895 is Dock.
INSTANTIATE_TEST_SUITE_P(
    Points, ElementAtPosition,
    ::testing::Values(
        // Buttons of "Doc" at (100,100): close at x 108, minimize 128, zoom 148; y 107.
        HitCase{"Close", {108, 107}, "AXButton", "AXCloseButton"},
        HitCase{"MinimizeLastPoint", {141.9, 120.9}, "AXButton", "AXMinimizeButton"},
        HitCase{"Zoom", {155, 114}, "AXButton", "AXZoomButton"},
        HitCase{"BetweenButtons", {124, 110}, "AXGroup", nullptr},
        HitCase{"TitleBarBottomRow", {500, 127.5}, "AXGroup", nullptr},
        HitCase{"ContentTopRow", {500, 128}, "AXScrollArea", nullptr},
        HitCase{"BehindAroundTheFront", {95, 400}, "AXScrollArea", nullptr},
        HitCase{"BackTitleBar", {95, 35}, "AXGroup", nullptr},
        // The menu bar is in front of "Back"; below "Back" lies the desktop; the Dock is
        // at the bottom of the display; right of it there is no display at all.
        HitCase{"MenuBar", {1000, 10}, "AXMenuBar", nullptr, World::menuBarPid},
        HitCase{"Desktop", {1000, 891}, "AXScrollArea", nullptr, World::finderPid},
        HitCase{"Dock", {700, 895}, "AXList", nullptr, World::dockPid},
        HitCase{"OffEveryDisplay", {2000, 400}, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The same spot is the green button's, answered by the subrole of its kind. With no button there,
// it is the title bar.
TEST_F(AccessibilityTest, FullScreenButtonIsHitByItsSubrole) {
    record().button = GreenButtonKind::fullscreen;
    auto hit = ax.copyElementAtPosition(ax.createSystemWide(), 150, 110);
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_EQ(stringOf(ax, hit.element, "AXSubrole"), "AXFullScreenButton");

    record().button = GreenButtonKind::none;
    hit = ax.copyElementAtPosition(ax.createSystemWide(), 150, 110);
    EXPECT_EQ(stringOf(ax, hit.element, "AXRole"), "AXGroup") << "no button: the title bar";
}

// A window of the product's own process, opened in front of "Doc" over its buttons, is the one
// hit.
TEST_F(AccessibilityTest, GridmereOwnWindowsTakePartInHitTesting) {
    world.openWindow(World::makeWindow(world.ownPid(), "Panel", {140, 100, 200, 100}));
    auto hit = ax.copyElementAtPosition(ax.createSystemWide(), 150, 110);
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_EQ(ax.getPid(hit.element).pid, world.ownPid());
}

// The walk a hit test does to find the owning window: "AXWindow" where the element
// offers it, else "AXParent" upwards until a window.
int parentStepsToWindow(Accessibility& ax, AXElement e, const AXElement& expected) {
    // Gives up after 20 steps or at an element without a parent. Reaching a window other than
    // `expected` also returns -1.
    for (int steps = 0; steps < 20; ++steps) {
        if (stringOf(ax, e, "AXRole") == "AXWindow")
            return axEqual(e, expected) ? steps : -1;
        e = elementOf(ax, e, "AXParent");
        if (!e)
            return -1;
    }
    return -1;
}

TEST_F(AccessibilityTest, OwningWindowChainOfAButton) {
    auto systemWide = ax.createSystemWide();
    auto button = ax.copyElementAtPosition(systemWide, 150, 110).element;
    // The hit button names its window directly.
    EXPECT_TRUE(axEqual(elementOf(ax, button, "AXWindow"), window()));
    EXPECT_EQ(parentStepsToWindow(ax, button, window()), 2) << "button, title bar, window";

    // Without "AXWindow" on the parts only the walk finds the window.
    world.findApp(pid)->partsLackWindowAttribute = true;
    EXPECT_EQ(ax.copyAttributeValue(button, "AXWindow").error, AXError::attributeUnsupported);
    EXPECT_EQ(parentStepsToWindow(ax, button, window()), 2);

    // Nested buttons make the walk longer.
    record().buttonNesting = 11;
    button = ax.copyElementAtPosition(systemWide, 150, 110).element;
    EXPECT_EQ(parentStepsToWindow(ax, button, window()), 13);
    EXPECT_EQ(axFrameOf(ax, button), titlebar::buttonFrame(record().frame, titlebar::Button::zoom));
}

// ---------------------------------------------------------------------------------------
// Pressing buttons

TEST_F(AccessibilityTest, ZoomButtonZoomsNativelyAndBack) {
    // The first press fills the visible frame, and the second restores the frame from before.
    auto zoom = elementOf(ax, window(), "AXZoomButton");
    ASSERT_EQ(ax.performAction(zoom, "AXPress"), AXError::success);
    EXPECT_EQ(record().frame, (Rect{0, 25, 1440, 875})) << "the screen's visible frame";
    ASSERT_EQ(ax.performAction(zoom, "AXPress"), AXError::success);
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600}));
}

// A full-screen window drops out of the window list, and its title bar parts are rebuilt on the
// way in and on the way out.
TEST_F(AccessibilityTest, FullScreenButtonTakesTheWindowOffTheScreenList) {
    record().button = GreenButtonKind::fullscreen;
    auto button = elementOf(ax, window(), "AXFullScreenButton");
    ASSERT_EQ(ax.performAction(button, "AXPress"), AXError::success);
    EXPECT_EQ(record().frame, (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(*ax.copyAttributeValue(window(), "AXFullScreen").value,
              AXAttributeValue(AXBoolean{true}));
    auto list = desktop.windowList().copyWindowInfo(17, 0);
    EXPECT_TRUE(list->asArray()->empty());

    // The title bar was rebuilt for full screen: the old button answers no more.
    EXPECT_EQ(ax.performAction(button, "AXPress"), AXError::invalidUIElement);
    auto rebuilt = elementOf(ax, window(), "AXFullScreenButton");
    EXPECT_FALSE(axEqual(button, rebuilt));
    ASSERT_EQ(ax.performAction(rebuilt, "AXPress"), AXError::success);
    EXPECT_EQ(record().frame, (Rect{100, 100, 800, 600}));
    EXPECT_EQ(desktop.windowList().copyWindowInfo(17, 0)->asArray()->size(), 1u);
    EXPECT_EQ(ax.copyAttributeValue(rebuilt, "AXPosition").error, AXError::invalidUIElement)
        << "and again on the way back";
}

TEST_F(AccessibilityTest, CloseAndMinimizeButtonsDoWhatTheySay) {
    ax.performAction(elementOf(ax, window(), "AXMinimizeButton"), "AXPress");
    EXPECT_TRUE(record().minimized);
    // The window element itself has no press action.
    EXPECT_EQ(ax.performAction(window(), "AXPress"), AXError::actionUnsupported);
    ax.performAction(elementOf(ax, window(), "AXCloseButton"), "AXPress");
    EXPECT_EQ(world.findWindow(number), nullptr);
}

// AXRaise brings the window to the front of its level, as the system does for a raise by
// assistive technology; a window of a higher level stays in front of it.
TEST_F(AccessibilityTest, RaiseBringsTheWindowToTheFrontOfItsLevel) {
    // The floating window stays above windows of the normal level.
    const auto other = open(pid, "Other", {200, 200, 400, 300});
    const auto floating = open(pid, "Palette", {300, 300, 200, 200},
                               [](SimWindow& w) { w.layer = windowlevel::floating; });
    // Before the raise, "Palette" is first, "Other" second and "Doc" third.
    ASSERT_EQ(world.windows()[1].number, other);
    const AXElement raised = window();
    // "Doc" moves above "Other" but stays below "Palette".
    ASSERT_EQ(ax.performAction(raised, "AXRaise"), AXError::success);
    EXPECT_EQ(world.windows()[0].number, floating);
    EXPECT_EQ(world.windows()[1].number, number);
    EXPECT_EQ(world.windows()[2].number, other);
    world.closeWindow(number);
    // A reference kept after the window closes is invalid for AXRaise too.
    EXPECT_EQ(ax.performAction(raised, "AXRaise"), AXError::invalidUIElement);
}

// ---------------------------------------------------------------------------------------
// Counting

TEST_F(AccessibilityTest, SetFrameCostsAKnownNumberOfCalls) {
    // Calls are counted per name for one `setFrame`. Enhanced UI adds two writes, switching the
    // flag off and back on: 3 becomes 5 writes, and 8 becomes 10 calls in all.
    WindowAccessor accessor(desktop.platform());
    auto& counter = desktop.counter();
    auto w = window();
    for (bool enhanced : {false, true}) {
        world.findApp(pid)->enhancedUI = enhanced;
        // Reset for each round, so the counts cover only that round's `setFrame`.
        counter.reset();
        accessor.setFrame(w, {0, 25, 720, 875});
        EXPECT_EQ(counter.get("Accessibility.getPid"), 1u);
        EXPECT_EQ(counter.get("Accessibility.createApplication"), 1u);
        // The window's and the application's timeouts.
        EXPECT_EQ(counter.get("Accessibility.setMessagingTimeout"), 2u);
        EXPECT_EQ(counter.get("Accessibility.copyAttributeValue"), 1u);
        EXPECT_EQ(counter.get("Accessibility.setAttributeValue"), enhanced ? 5u : 3u);
        EXPECT_EQ(counter.total("Accessibility."), enhanced ? 10u : 8u);
    }
}

} // namespace
} // namespace gridmere::sim
