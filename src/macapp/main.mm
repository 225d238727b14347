// Gridmere.app: an accessory application (no Dock icon, no menu of its own; its status item is
// the way in) that builds the real Mac's ports, creates Gridmere and runs the application loop.

#include "app/GridmereApp.hpp"
#import "macos/Cocoa.h"
#include "macos/MacDesktop.hpp"

int main(int argc, const char* argv[]) {
    (void)argc;
    (void)argv;
    @autoreleasepool {
        NSApplication* application = [NSApplication sharedApplication];
        [application setActivationPolicy:NSApplicationActivationPolicyAccessory];
        // NSApplication terminate: ends the process from inside run, so these live as long as
        // it does; should run return, they end in order, Gridmere before its ports.
        gridmere::macos::MacDesktop desktop;
        gridmere::GridmereApp gridmere(desktop.platform());
        [application run];
    }
    return 0;
}
