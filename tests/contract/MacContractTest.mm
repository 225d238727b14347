// The real Mac's adapters keep the port contract. Runs on a Mac only, in a session with a
// display, with Accessibility granted to the test binary (or the terminal that runs it).

#include "contract/PortContract.hpp"
#import "macos/Cocoa.h"
#include "macos/Coordinates.hpp"
#include "macos/MacDesktop.hpp"

namespace gridmere::contract {
namespace {

struct MacDesktopFactory {
    using Desktop = macos::MacDesktop;

    static std::unique_ptr<Desktop> make(const std::filesystem::path& folder) {
        [NSApplication sharedApplication];
        return std::make_unique<Desktop>(folder);
    }
    static Platform& platform(Desktop& desktop) { return desktop.platform(); }
    // Spins the main run loop, which serves timers, the main queue and event taps.
    static void advance(Desktop&, double seconds) {
        [[NSRunLoop mainRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
    }
    static void placePointer(Desktop&, Point pointAX) {
        CGWarpMouseCursorPosition(macos::cgPoint(pointAX));
    }
    // Posted at the HID level, where the system matches hot keys before any application.
    static void pressKey(Desktop&, std::uint16_t keyCode, std::uint32_t modifiers) {
        CGEventFlags flags = 0;
        if (modifiers & hotkeymod::command)
            flags |= eventflags::maskCommand;
        if (modifiers & hotkeymod::shift)
            flags |= eventflags::maskShift;
        if (modifiers & hotkeymod::option)
            flags |= eventflags::maskAlternate;
        if (modifiers & hotkeymod::control)
            flags |= eventflags::maskControl;
        for (const bool down : {true, false}) {
            CGEventRef event = CGEventCreateKeyboardEvent(nullptr, keyCode, down);
            if (!event)
                continue;
            CGEventSetFlags(event, flags);
            CGEventPost(kCGHIDEventTap, event);
            CFRelease(event);
        }
    }
    // A real clock fires timers late by the run loop's own latency.
    static constexpr double timingSlack = 0.05;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(RealMac, PortContract, ::testing::Types<MacDesktopFactory>);

} // namespace gridmere::contract
