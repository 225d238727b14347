// The Permissions port: Input Monitoring and Screen Recording (macOS 10.15 and later). A
// request prompts once; Screen Recording granted takes effect at the next launch.

#import "macos/Cocoa.h"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

bool MacPermissions::preflightListenEventAccess() {
    return CGPreflightListenEventAccess();
}

bool MacPermissions::requestListenEventAccess() {
    return CGRequestListenEventAccess();
}

bool MacPermissions::preflightScreenCaptureAccess() {
    return CGPreflightScreenCaptureAccess();
}

bool MacPermissions::requestScreenCaptureAccess() {
    return CGRequestScreenCaptureAccess();
}

} // namespace gridmere::macos
