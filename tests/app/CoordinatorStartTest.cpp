/*
 * Checks how the coordinator starts on a simulated desktop with one 1440 x 900 display. Creating a
 * coordinator does nothing visible, and the app posts start to the run loop exactly once. With
 * Accessibility granted the services start at once. Without it there is one prompt, then a poll
 * every 1.5 s of virtual time that starts the services and stops itself once the grant appears.
 * Dropping the coordinator tears down whatever it had started. The file also covers how the
 * switches are read from and written to the preferences, and a Screen Recording grant that only
 * takes effect on relaunch.
 */
#include "app/AppCoordinator.hpp"
#include "app/GridmereApp.hpp"
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>

namespace gridmere::sim {
namespace {

class CoordinatorStart : public SimDesktopTest {
protected:
    CoordinatorStart() : SimDesktopTest("gridmere-coordinator-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
    }
    // Counts the trust checks the simulated platform has served. Creation and the prompt also make
    // this call, so tests compare snapshots taken before and after rather than absolute values.
    std::uint64_t trustChecks() {
        return desktop.counter().get("Accessibility.isProcessTrustedWithOptions");
    }
};

// A fresh coordinator queues no run-loop work, writes no log line and prompts for nothing; only
// start() may do those.
TEST_F(CoordinatorStart, CreationStartsNothing) {
    auto coordinator = AppCoordinator::create(desktop.platform());
    EXPECT_FALSE(coordinator->started());
    EXPECT_EQ(desktop.runLoop().pendingCount(), 0u);
    EXPECT_TRUE(desktop.log().lines().empty());
    EXPECT_EQ(world.prompts(Permission::accessibility), 0u);
}

TEST_F(CoordinatorStart, TheAppPostsStartOnce) {
    GridmereApp app(desktop.platform());
    EXPECT_FALSE(app.coordinator().started())
        << "start runs from the run loop, not the constructor";
    // Draining the run loop runs the posted start. Ten more seconds then show that it was posted
    // once and not rescheduled.
    desktop.runLoop().runUntilIdle();
    EXPECT_TRUE(app.coordinator().started());
    desktop.runLoop().runFor(10);
    EXPECT_EQ(desktop.log().count("Gridmere start"), 1u);
}

// The fixture's world grants Accessibility unless a test revokes it, so this is the trusted path.
TEST_F(CoordinatorStart, WithPermissionServicesStartAtOnceWithoutPromptOrPoll) {
    auto coordinator = AppCoordinator::create(desktop.platform());
    coordinator->start();
    EXPECT_TRUE(coordinator->servicesStarted());
    EXPECT_FALSE(coordinator->permissionPollActive());
    const auto checks = trustChecks();
    desktop.runLoop().runFor(10);
    EXPECT_EQ(trustChecks(), checks) << "nothing polls";
    EXPECT_EQ(world.prompts(Permission::accessibility), 0u);
}

TEST_F(CoordinatorStart, WithoutPermissionPromptsOncePollsAndStartsServicesOnce) {
    world.revoke(Permission::accessibility);
    auto coordinator = AppCoordinator::create(desktop.platform());
    int announcements = 0;
    const auto observer = coordinator->addObserver([&] { ++announcements; });
    coordinator->start();
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u);
    EXPECT_FALSE(coordinator->servicesStarted());

    // Each poll re-reads both permissions and announces each assignment.
    const auto checks = trustChecks();
    // The poll period is 1.5 s: no check at 1.49 s, exactly one at 1.50 s. That one poll assigns
    // two permissions, so it gives two announcements.
    desktop.runLoop().runFor(1.49);
    EXPECT_EQ(trustChecks(), checks);
    desktop.runLoop().runFor(0.01);
    EXPECT_EQ(trustChecks(), checks + 1);
    EXPECT_EQ(announcements, 2);
    desktop.runLoop().runFor(1.5);
    EXPECT_EQ(trustChecks(), checks + 2);

    // The next poll after the grant finds trust, starts the services and ends the timer. The
    // single prompt from start() is never repeated.
    world.grant(Permission::accessibility);
    desktop.runLoop().runFor(1.5);
    EXPECT_TRUE(coordinator->accessibilityGranted());
    EXPECT_TRUE(coordinator->servicesStarted());
    EXPECT_FALSE(coordinator->permissionPollActive());
    const auto after = trustChecks();
    desktop.runLoop().runFor(10);
    EXPECT_EQ(trustChecks(), after) << "the poll stopped";
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u);
}

// What a coordinator started, whether the permission poll or the services, goes with it.
TEST_F(CoordinatorStart, DroppingTheCoordinatorStopsEverythingItStarted) {
    // Runs the same teardown check twice: once while the poll timer runs, once with the services
    // running. Either state must own at least one timer. runUntilIdle after reset lets any cleanup
    // posted to the run loop finish before everything is counted.
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "services running" : "polling for the permission");
        if (trusted)
            world.grant(Permission::accessibility);
        else
            world.revoke(Permission::accessibility);
        auto coordinator = AppCoordinator::create(desktop.platform());
        coordinator->start();
        ASSERT_EQ(coordinator->servicesStarted(), trusted);
        ASSERT_GT(desktop.runLoop().timerCount(), 0u);
        coordinator.reset();
        desktop.runLoop().runUntilIdle();
        EXPECT_EQ(desktop.runLoop().pendingCount(), 0u);
        EXPECT_EQ(desktop.events().monitorCount(), 0u);
        EXPECT_EQ(desktop.events().tapCount(), 0u);
        EXPECT_EQ(desktop.displays().registrationCount(), 0u);
        EXPECT_EQ(desktop.screens().observerCount(), 0u);
    }
}

TEST_F(CoordinatorStart, ASecondStartOnlyLogsAgain) {
    world.revoke(Permission::accessibility);
    auto coordinator = AppCoordinator::create(desktop.platform());
    coordinator->start();
    coordinator->start();
    EXPECT_EQ(desktop.log().count("Gridmere start, trusted=0"), 2u);
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u);
    desktop.runLoop().runFor(1.5);
    // Three checks: one at creation, one with the prompt, one from a single poll after 1.5 s. A
    // second start that added its own timer would make the count four.
    EXPECT_EQ(trustChecks(), 3u) << "creation, the prompt, one poll: a single timer";
}

// Only a stored boolean false turns a switch off. The string "false" and the integer 0 read as the
// default, true. Setters write real booleans back and notify each observer. Resetting the observer
// token unsubscribes it.
TEST_F(CoordinatorStart, SwitchesReadOnlyBooleansAndAreWrittenBack) {
    struct Case {
        PlistValue stored;
        bool expected;
    };
    for (const auto& c : {Case{PlistValue(false), false}, Case{PlistValue("false"), true},
                          Case{PlistValue(0), true}, Case{PlistValue(true), true}}) {
        desktop.preferences().set(AppCoordinator::trueZoomKey, c.stored);
        EXPECT_EQ(AppCoordinator::create(desktop.platform())->trueZoomEnabled(), c.expected);
    }
    auto coordinator = AppCoordinator::create(desktop.platform());
    int announcements = 0;
    auto observer = coordinator->addObserver([&] { ++announcements; });
    coordinator->setHoverPopoverEnabled(false);
    coordinator->setTrueZoomEnabled(true);
    EXPECT_EQ(desktop.preferences().get(AppCoordinator::hoverPopoverKey), PlistValue(false));
    EXPECT_EQ(desktop.preferences().get(AppCoordinator::trueZoomKey), PlistValue(true));
    EXPECT_EQ(announcements, 2);
    observer.reset(); // removed: told nothing more
    coordinator->setTrueZoomEnabled(false);
    EXPECT_EQ(announcements, 2);
}

// Asking calls the system request once. A later grant plus refresh still reads false. Only a
// coordinator created after the process relaunches sees the permission, and the prompt count stays
// at one.
TEST_F(CoordinatorStart, AScreenRecordingRequestIsPickedUpByTheRefresh) {
    world.revoke(Permission::screenRecording);
    auto coordinator = AppCoordinator::create(desktop.platform());
    EXPECT_FALSE(coordinator->screenCaptureGranted());
    coordinator->requestScreenCapture();
    EXPECT_EQ(desktop.counter().get("Permissions.requestScreenCaptureAccess"), 1u);
    EXPECT_FALSE(coordinator->screenCaptureGranted()) << "asking grants nothing by itself";
    world.grant(Permission::screenRecording);
    coordinator->refreshPermissions();
    EXPECT_FALSE(coordinator->screenCaptureGranted()) << "the system grants it from a relaunch";
    // Launched again, the process has it.
    coordinator.reset();
    desktop.world().launchOwnProcess();
    coordinator = AppCoordinator::create(desktop.platform());
    EXPECT_TRUE(coordinator->screenCaptureGranted());
    EXPECT_EQ(desktop.world().prompts(Permission::screenRecording), 1u);
}

} // namespace
} // namespace gridmere::sim
