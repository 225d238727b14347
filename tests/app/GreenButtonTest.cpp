#include "app/AppCoordinator.hpp"
#include "support/SimDesktop.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace gridmere::sim {
namespace {

using titlebar::Button;

// Gridmere on a desktop of two displays side by side, each with its own menu bar, and a
// text editor with a window on each. Clicks go through the simulated input system, so
// they meet the event tap, the coordinator's routing and the windows' own behaviour.
class GreenButton : public SimDesktopTest {
protected:
    static constexpr Rect visibleLeft{0, 25, 1440, 875};
    static constexpr Rect visibleRight{1440, 25, 1920, 1055};

    GreenButton() : SimDesktopTest("gridmere-green-button-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
        world.attachDisplay(World::makeDisplay("External", {1440, 0, 1920, 1080}));
        pid = launch("Editor");
        notes = open(pid, "Notes", {100, 100, 800, 600});
        wide = open(pid, "Wide", {2000, 200, 900, 500});
    }

    // Starts Gridmere and lets time pass, as it does before anyone reaches for a window.
    void start() {
        coordinator->start();
        desktop.runLoop().runFor(1);
    }

    const SimWindow& window(std::uint32_t number) { return *world.findWindow(number); }
    Rect green(std::uint32_t number) {
        return titlebar::buttonFrame(window(number).frame, Button::zoom);
    }
    void click(std::uint32_t number, ClickOptions how = {}) {
        desktop.events().click(green(number).center(), how);
    }
    std::uint64_t presses() { return desktop.counter().get("Accessibility.performAction"); }

    std::shared_ptr<AppCoordinator> coordinator = AppCoordinator::create(desktop.platform());
    std::int32_t pid = 0;
    std::uint32_t notes = 0;
    std::uint32_t wide = 0;
};

TEST_F(GreenButton, AClickFillsTheVisibleFrameOfTheWindowsScreenAndASecondPutsItBack) {
    start();
    ASSERT_TRUE(coordinator->clickInterceptionActive());
    for (auto [number, visible] : {std::pair{notes, visibleLeft}, std::pair{wide, visibleRight}}) {
        const Rect before = window(number).frame;
        click(number);
        EXPECT_EQ(window(number).frame, visible);
        EXPECT_FALSE(window(number).fullscreen);
        click(number);
        EXPECT_EQ(window(number).frame, before);
    }
    EXPECT_EQ(presses(), 0u);
}

TEST_F(GreenButton, AWindowWhoseCentreIsOnNoScreenZoomsOnTheMainScreen) {
    // Its title bar on the built-in display, its centre below it and left of the other.
    const auto stray = open(pid, "Stray", {1000, 850, 300, 200});
    ASSERT_FALSE(world.displays().front().bounds.contains(window(stray).frame.center()));
    start();
    click(stray);
    EXPECT_EQ(window(stray).frame, visibleLeft);
}

TEST_F(GreenButton, AnOptionClickKeepsTheApplicationsOwnZoom) {
    start();
    click(notes, {.option = true});
    EXPECT_EQ(window(notes).frame, visibleLeft);
    EXPECT_TRUE(window(notes).nativeZoomRestore); // the application zoomed it, not Gridmere
    EXPECT_TRUE(coordinator->accessor().zoomMemory().empty());
}

TEST_F(GreenButton, WithTrueZoomOffClicksReachTheWindow) {
    start();
    coordinator->setTrueZoomEnabled(false);
    click(notes);
    EXPECT_TRUE(window(notes).fullscreen);
    EXPECT_EQ(presses(), 0u);
}

TEST_F(GreenButton, WhenTrueZoomDoesNotActTheButtonIsPressed) {
    // Filling its screen without a frame Gridmere remembers: zoomed by someone else.
    world.moveWindow(notes, visibleLeft);
    start();
    click(notes);
    EXPECT_EQ(presses(), 1u);
    EXPECT_TRUE(window(notes).fullscreen);
}

TEST_F(GreenButton, TrueZoomSwitchedOffBeforeAReportIsHandledPressesTheButton) {
    start();
    // A listening tap in front of Gridmere's sees the mouse-down first and posts the switch
    // then: it runs after Gridmere has swallowed the click and before its report is handled.
    auto& events = desktop.events();
    auto tap = events.tapCreate(
        EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::listenOnly,
        eventMaskBit(EventType::leftMouseDown), [this](EventType, EventRef event) {
            desktop.runLoop().post([this] { coordinator->setTrueZoomEnabled(false); });
            return event;
        });
    ASSERT_TRUE(tap);
    const auto source =
        events.runLoopAddSource(events.machPortCreateRunLoopSource(tap->ref), RunLoopMode::common);
    click(notes);
    EXPECT_FALSE(coordinator->trueZoomEnabled());
    EXPECT_EQ(presses(), 1u);
    EXPECT_TRUE(window(notes).fullscreen);
}

TEST_F(GreenButton, WithoutInputMonitoringClicksAreNativeUntilTheMenuFindsItGranted) {
    world.revoke(Permission::inputMonitoring);
    start();
    EXPECT_FALSE(coordinator->clickInterceptionActive());
    click(wide);
    EXPECT_TRUE(window(wide).fullscreen);

    int announcements = 0;
    const auto observer = coordinator->addObserver([&] { ++announcements; });
    world.grant(Permission::inputMonitoring);
    coordinator->refreshPermissions(); // as opening the menu does
    EXPECT_TRUE(coordinator->clickInterceptionActive());
    EXPECT_EQ(announcements, 3);
    click(notes);
    EXPECT_EQ(window(notes).frame, visibleLeft);
    EXPECT_EQ(desktop.log().count("monitor start"), 1u);
}

TEST_F(GreenButton, RequestingInputMonitoringPromptsAndReinstallsTheMonitor) {
    world.revoke(Permission::inputMonitoring);
    start();
    int exits = 0;
    auto& monitor = coordinator->zoomMonitor();
    auto routed = monitor.onHoverExit;
    monitor.onHoverExit = [&] {
        ++exits;
        routed();
    };
    desktop.events().movePointer(green(notes).center());
    desktop.runLoop().runFor(0.3);
    ASSERT_TRUE(monitor.activeButton());
    // The hover monitor's, and the shown popover's own (it goes on a click elsewhere).
    const auto monitors = desktop.events().monitorCount();

    coordinator->requestInputMonitoring();
    EXPECT_EQ(world.prompts(Permission::inputMonitoring), 1u);
    EXPECT_FALSE(coordinator->clickInterceptionActive());
    EXPECT_FALSE(monitor.activeButton()); // dropped without a report
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(desktop.log().count("monitor start"), 2u);
    EXPECT_EQ(desktop.events().monitorCount(), monitors) << "replaced, not added";

    world.grant(Permission::inputMonitoring); // the user allows it in the settings
    coordinator->requestInputMonitoring();
    EXPECT_TRUE(coordinator->clickInterceptionActive());
}

TEST_F(GreenButton, WithoutAccessibilityTheMonitorStartsAtTheFirstPollThatFindsIt) {
    world.revoke(Permission::accessibility);
    coordinator = AppCoordinator::create(desktop.platform()); // it reads the permission now
    start();
    EXPECT_EQ(desktop.events().monitorCount(), 0u);
    EXPECT_EQ(desktop.log().count("monitor start"), 0u);

    world.grant(Permission::accessibility);
    desktop.runLoop().runFor(1.5);
    // The hover's mouse-moved monitor, and the title-bar drags' mouse-down, -dragged and
    // -up ones.
    EXPECT_EQ(desktop.events().monitorCount(), 4u);
    EXPECT_EQ(desktop.events().tapCount(), 1u);
    EXPECT_TRUE(coordinator->clickInterceptionActive());
    desktop.runLoop().runFor(5);
    coordinator->refreshPermissions();
    EXPECT_EQ(desktop.log().count("monitor start"), 1u);
    EXPECT_EQ(desktop.events().tapCount(), 1u);
}

TEST_F(GreenButton, HoversAreDetectedWithThePopoverSwitchedOff) {
    start();
    coordinator->setHoverPopoverEnabled(false);
    desktop.events().movePointer(green(notes).center());
    desktop.runLoop().runFor(0.3);
    EXPECT_EQ(desktop.log().count("hover enter"), 1u);
}

} // namespace
} // namespace gridmere::sim
