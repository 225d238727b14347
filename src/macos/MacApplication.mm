// The Application port: this process's NSApplication.

#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

std::vector<ApplicationWindow> MacApplication::windows() {
    std::vector<ApplicationWindow> windows;
    for (NSWindow* window in [NSApp windows])
        windows.push_back({static_cast<bool>([window isVisible]), rectFromNS(window.frame)});
    return windows;
}

void MacApplication::terminate() {
    [NSApp terminate:nil];
}

} // namespace gridmere::macos
