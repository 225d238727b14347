#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Permissions.hpp"

namespace gridmere {

// Every privacy permission Gridmere checks or asks for, in one place:
//
//   Accessibility     reading and moving other applications' windows: everything but the
//                     menu needs it, and the coordinator starts its services only with it
//   Input Monitoring  the event tap that intercepts clicks on green buttons
//   Screen Recording  window thumbnails in Snap Assist
//
// A missing permission is never an error. A check answers what the system says now and
// never prompts unless asked to; a request only asks, and its outcome shows at the next
// check. The operations the rest of Gridmere calls by name forward here:
// WindowAccessor::isTrusted, ZoomButtonMonitor::requestInputMonitoring and
// WindowScanner::screenCaptureGranted / requestScreenCapture.
class PermissionChecks {
public:
    PermissionChecks() = delete;

    // Accessibility, with the system's dialog when `prompt` is true and the permission is
    // missing (AXIsProcessTrustedWithOptions).
    static bool accessibilityTrusted(Accessibility& accessibility, bool prompt);
    // Accessibility without options (AXIsProcessTrusted): what log lines report.
    static bool accessibilityTrusted(Accessibility& accessibility);

    // Asks for Input Monitoring and returns the system's answer (CGRequestListenEventAccess).
    static bool requestInputMonitoring(Permissions& permissions);

    // Screen Recording, never prompting (CGPreflightScreenCaptureAccess).
    static bool screenCaptureGranted(Permissions& permissions);
    // Asks for Screen Recording (CGRequestScreenCaptureAccess). The system shows its own
    // prompt or settings, so its immediate answer says nothing and is not returned.
    static void requestScreenCapture(Permissions& permissions);
};

} // namespace gridmere
