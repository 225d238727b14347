// The Displays port: Quartz display services and ColorSync's display UUIDs.

#import "macos/Cocoa.h"
#include "macos/Coordinates.hpp"
#include "macos/Copies.hpp"
#include "macos/MacPorts.hpp"

#include <deque>
#include <limits>

namespace gridmere::macos {

namespace {

// A registered callback, shared between its registration and the calls on their way to the
// main thread. Removing the callback from the system does not wait for a call already running
// on another thread, so the context the system was given must stay valid for good: it is a
// weak reference kept for the life of the process (one per registration, a few per run), and
// a call that arrives after the registration was dropped finds nothing to run.
struct Reconfiguration {
    DisplayReconfigurationCallback callback;
};
using Context = std::weak_ptr<Reconfiguration>;

std::mutex contextsMutex;
std::deque<Context>& contexts() {
    static std::deque<Context> kept; // a deque: adding never moves the ones handed out
    return kept;
}

// The system's callback: the begin pass for every online display, then one call per changed
// display, on whatever thread the system chooses. It hops to the main thread, where the port
// promises its calls run in order.
void reconfigured(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags, void* userInfo) {
    // Each call is logged: what the system sends while displays come and go, and in what
    // order, is what a first run on a Mac has to find out.
    NSLog(@"Gridmere: display %u reconfigured, flags 0x%x", display, flags);
    Context context = *static_cast<const Context*>(userInfo);
    postToMain([context = std::move(context), display, flags] {
        if (auto live = context.lock())
            live->callback(display, flags);
    });
}

} // namespace

std::uint32_t MacDisplays::activeDisplayList(std::span<DisplayID> out) {
    const auto capacity = static_cast<std::uint32_t>(
        std::min<std::size_t>(out.size(), std::numeric_limits<std::uint32_t>::max()));
    std::uint32_t count = 0;
    if (CGGetActiveDisplayList(capacity, capacity ? out.data() : nullptr, &count) !=
        kCGErrorSuccess)
        return 0;
    return count;
}

DisplayID MacDisplays::mirrorsDisplay(DisplayID display) {
    return CGDisplayMirrorsDisplay(display);
}

std::optional<std::string> MacDisplays::uuidString(DisplayID display) {
    return displayUUIDString(display);
}

Rect MacDisplays::bounds(DisplayID display) {
    return rectFromCG(CGDisplayBounds(display));
}

std::size_t MacDisplays::pixelsWide(DisplayID display) {
    return CGDisplayPixelsWide(display);
}

std::size_t MacDisplays::pixelsHigh(DisplayID display) {
    return CGDisplayPixelsHigh(display);
}

std::uint32_t MacDisplays::vendorNumber(DisplayID display) {
    return CGDisplayVendorNumber(display);
}

std::uint32_t MacDisplays::modelNumber(DisplayID display) {
    return CGDisplayModelNumber(display);
}

std::uint32_t MacDisplays::serialNumber(DisplayID display) {
    return CGDisplaySerialNumber(display);
}

bool MacDisplays::isBuiltin(DisplayID display) {
    return CGDisplayIsBuiltin(display);
}

Registration MacDisplays::registerReconfigurationCallback(DisplayReconfigurationCallback callback) {
    auto registration = std::make_shared<Reconfiguration>(Reconfiguration{std::move(callback)});
    void* userInfo = nullptr;
    {
        std::lock_guard lock(contextsMutex);
        contexts().push_back(registration);
        userInfo = &contexts().back();
    }
    if (CGDisplayRegisterReconfigurationCallback(reconfigured, userInfo) != kCGErrorSuccess)
        return {};
    return Registration([registration, userInfo]() mutable {
        CGDisplayRemoveReconfigurationCallback(reconfigured, userInfo);
        registration.reset(); // calls still on their way now find the context empty
    });
}

} // namespace gridmere::macos
