/*
 * Each function forwards to exactly one call on the Accessibility or Permissions object passed in
 * and returns that answer unchanged. Nothing here keeps state, so checks and requests may come in
 * any order.
 */
#include "core/PermissionChecks.hpp"

namespace gridmere {

bool PermissionChecks::accessibilityTrusted(Accessibility& accessibility, bool prompt) {
    return accessibility.isProcessTrustedWithOptions(prompt);
}

bool PermissionChecks::accessibilityTrusted(Accessibility& accessibility) {
    return accessibility.isProcessTrusted();
}

bool PermissionChecks::requestInputMonitoring(Permissions& permissions) {
    return permissions.requestListenEventAccess();
}

bool PermissionChecks::screenCaptureGranted(Permissions& permissions) {
    return permissions.preflightScreenCaptureAccess();
}

void PermissionChecks::requestScreenCapture(Permissions& permissions) {
    (void)permissions.requestScreenCaptureAccess();
}

} // namespace gridmere
