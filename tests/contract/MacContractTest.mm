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
    // A real clock fires timers late by the run loop's own latency.
    static constexpr double timingSlack = 0.05;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(RealMac, PortContract, ::testing::Types<MacDesktopFactory>);

} // namespace gridmere::contract
