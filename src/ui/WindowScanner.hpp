#pragma once

#include "platform/Permissions.hpp"

namespace gridmere {

// Window capture and the Screen Recording permission it needs.
namespace WindowScanner {

// Whether other applications' windows may be captured now. Never prompts.
inline bool screenCaptureGranted(Permissions& permissions) {
    return permissions.preflightScreenCaptureAccess();
}

// Asks the system for the permission; the outcome shows at the next check.
inline void requestScreenCapture(Permissions& permissions) {
    (void)permissions.requestScreenCaptureAccess();
}

} // namespace WindowScanner
} // namespace gridmere
