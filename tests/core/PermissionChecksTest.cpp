/*
 * Runs each permission check against the simulated desktop twice, first with the permission
 * revoked and then granted, and counts the prompts the simulated world records and the system
 * calls the counter logs by name. The table gives each check's permission, its call and how many
 * prompts it should raise while the permission is missing. Screen-recording requests have their
 * own test, because they return nothing to assert on.
 */
#include "core/PermissionChecks.hpp"

#include "support/SimDesktop.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace gridmere::sim {
namespace {

// Each check reads the permission afresh through its own system call and prompts only
// when it is a request (or is told to); asking leaves the permission as it was, as the
// system does until the user answers in its settings.
struct Check {
    const char* what;
    Permission permission;
    std::function<bool(Platform&)> check;
    // The name the call counter logs this check's system call under.
    const char* systemCall;
    // Prompts expected after the check made while revoked; the count must not grow once the
    // permission is granted.
    unsigned promptsWhileMissing;
};

class PermissionChecksTest : public SimDesktopTest, public ::testing::WithParamInterface<Check> {
protected:
    PermissionChecksTest() : SimDesktopTest("gridmere-core-permissions") {}
};

TEST_P(PermissionChecksTest, FollowsTheSystemAndPromptsOnlyWhereItAsks) {
    const Check& c = GetParam();
    world.revoke(c.permission);
    EXPECT_FALSE(c.check(desktop.platform()));
    EXPECT_EQ(world.prompts(c.permission), c.promptsWhileMissing);
    EXPECT_FALSE(world.granted(c.permission)) << "asking grants nothing by itself";
    world.grant(c.permission);
    EXPECT_TRUE(c.check(desktop.platform()));
    EXPECT_EQ(world.prompts(c.permission), c.promptsWhileMissing) << "no prompt once granted";
    // Two calls, one per check, show that the result is read from the system each time and not
    // kept.
    EXPECT_EQ(desktop.counter().get(c.systemCall), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, PermissionChecksTest,
    ::testing::Values(
        Check{"accessibility without prompt", Permission::accessibility,
              [](Platform& p) {
                  // Passing false asks for no prompt, so none is expected.
                  return PermissionChecks::accessibilityTrusted(p.accessibility, false);
              },
              "Accessibility.isProcessTrustedWithOptions", 0},
        Check{"accessibility with prompt", Permission::accessibility,
              [](Platform& p) {
                  // Passing true prompts while the permission is missing.
                  return PermissionChecks::accessibilityTrusted(p.accessibility, true);
              },
              "Accessibility.isProcessTrustedWithOptions", 1},
        Check{"accessibility for the log", Permission::accessibility,
              [](Platform& p) { return PermissionChecks::accessibilityTrusted(p.accessibility); },
              "Accessibility.isProcessTrusted", 0},
        Check{"input monitoring request", Permission::inputMonitoring,
              [](Platform& p) { return PermissionChecks::requestInputMonitoring(p.permissions); },
              "Permissions.requestListenEventAccess", 1},
        Check{"screen recording", Permission::screenRecording,
              [](Platform& p) { return PermissionChecks::screenCaptureGranted(p.permissions); },
              "Permissions.preflightScreenCaptureAccess", 0}));

class ScreenRecordingRequest : public SimDesktopTest {
protected:
    ScreenRecordingRequest() : SimDesktopTest("gridmere-core-permissions") {}
};

TEST_F(ScreenRecordingRequest, AsksWhileMissingAndGrantsNothing) {
    world.revoke(Permission::screenRecording);
    // The request prompts while the permission is missing but does not grant it.
    PermissionChecks::requestScreenCapture(desktop.permissions());
    EXPECT_EQ(world.prompts(Permission::screenRecording), 1u);
    EXPECT_FALSE(PermissionChecks::screenCaptureGranted(desktop.permissions()));
    world.grant(Permission::screenRecording);
    // Once granted, the request raises no new prompt yet still reaches the system, so the call
    // count reaches 2.
    PermissionChecks::requestScreenCapture(desktop.permissions());
    EXPECT_EQ(world.prompts(Permission::screenRecording), 1u);
    EXPECT_EQ(desktop.counter().get("Permissions.requestScreenCaptureAccess"), 2u);
}

} // namespace
} // namespace gridmere::sim
