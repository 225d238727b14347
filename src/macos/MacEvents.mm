// The Events port: the pointer, global monitors and event taps.
//
// A session tap holds every click of every application until its callback returns, so the
// callback is all the tap's cost; this file adds nothing to it but a type check. A tap may
// come back from creation disabled (the system's refusal is not always a null), so it is
// enabled and checked before it is handed out; the system disables a slow tap and sends a
// notice, which the callback receives and answers by enabling the tap again through
// tapEnable. Taking a tap down disables it and invalidates its mach port: without the
// invalidation the window server keeps the tap, and its cost, until the process ends.

#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <map>

namespace gridmere::macos {

namespace {

// The event a monitor's handler or a tap's callback is given, for the call only.
class MacEvent final : public Event {
public:
    explicit MacEvent(CGEventRef event) : cg(event) {}
    explicit MacEvent(NSEvent* event) : ns(event) {}
    CGEventRef cg = nullptr;
    NSEvent* ns = nil;
};

struct Tap : std::enable_shared_from_this<Tap> {
    EventTapCallback callback;
    CFRef<CFMachPortRef> port;
};

bool isDisabledNotice(CGEventType type) {
    return type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput;
}

// The tap's C callback, on the main thread (its run-loop source is on the main run loop).
CGEventRef tapped(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* userInfo) {
    (void)proxy;
    // Held for the call: the callback may drop the tap's own registration.
    const auto tap = static_cast<Tap*>(userInfo)->shared_from_this();
    MacEvent wrapped(event);
    const EventRef result = tap->callback(static_cast<EventType>(type), &wrapped);
    if (isDisabledNotice(type) || result == &wrapped)
        return event;
    if (!result)
        return nullptr;
    const auto* other = dynamic_cast<const MacEvent*>(result);
    return other && other->cg ? other->cg : event;
}

EventTapRef tapRef(CFMachPortRef port) {
    return static_cast<EventTapRef>(reinterpret_cast<std::uintptr_t>(port));
}

const MacEvent* macEvent(EventRef event) {
    return dynamic_cast<const MacEvent*>(event);
}

} // namespace

struct MacEvents::State {
    std::map<EventTapRef, std::weak_ptr<Tap>> taps;
    // Sources made and not yet added to the run loop; adding hands each to its registration.
    std::map<RunLoopSourceRef, CFRef<CFRunLoopSourceRef>> sources;

    std::shared_ptr<Tap> tap(EventTapRef ref) {
        auto it = taps.find(ref);
        return it == taps.end() ? nullptr : it->second.lock();
    }
};

MacEvents::MacEvents() : state_(std::make_shared<State>()) {}
MacEvents::~MacEvents() = default;

Point MacEvents::mouseLocation() {
    return pointFromNS([NSEvent mouseLocation]);
}

Registration MacEvents::addGlobalMonitor(EventMask mask, std::function<void(EventRef)> handler) {
    id monitor = [NSEvent addGlobalMonitorForEventsMatchingMask:mask
                                                        handler:^(NSEvent* event) {
                                                            MacEvent wrapped(event);
                                                            handler(&wrapped);
                                                        }];
    if (!monitor)
        return {};
    return Registration([monitor] { [NSEvent removeMonitor:monitor]; });
}

std::optional<EventTap> MacEvents::tapCreate(EventTapLocation location, EventTapPlacement placement,
                                             EventTapOptions options, EventMask mask,
                                             EventTapCallback callback) {
    auto tap = std::make_shared<Tap>();
    tap->callback = std::move(callback);
    tap->port = CFRef<CFMachPortRef>::adopt(CGEventTapCreate(
        static_cast<CGEventTapLocation>(location), static_cast<CGEventTapPlacement>(placement),
        static_cast<CGEventTapOptions>(options), mask, tapped, tap.get()));
    if (!tap->port)
        return std::nullopt;
    CGEventTapEnable(tap->port.get(), true);
    if (!CGEventTapIsEnabled(tap->port.get())) {
        CFMachPortInvalidate(tap->port.get());
        return std::nullopt;
    }
    const EventTapRef ref = tapRef(tap->port.get());
    state_->taps[ref] = tap;
    std::weak_ptr<State> state = state_;
    return EventTap{ref, Registration([tap, state, ref] {
                        CGEventTapEnable(tap->port.get(), false);
                        CFMachPortInvalidate(tap->port.get());
                        if (auto live = state.lock())
                            live->taps.erase(ref);
                    })};
}

RunLoopSourceRef MacEvents::machPortCreateRunLoopSource(EventTapRef ref) {
    const auto tap = state_->tap(ref);
    if (!tap)
        return 0;
    auto source = CFRef<CFRunLoopSourceRef>::adopt(
        CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap->port.get(), 0));
    if (!source)
        return 0;
    const auto sourceRef =
        static_cast<RunLoopSourceRef>(reinterpret_cast<std::uintptr_t>(source.get()));
    state_->sources[sourceRef] = std::move(source);
    return sourceRef;
}

Registration MacEvents::runLoopAddSource(RunLoopSourceRef ref, RunLoopMode mode) {
    auto it = state_->sources.find(ref);
    if (it == state_->sources.end())
        return {};
    CFRef<CFRunLoopSourceRef> source = std::move(it->second);
    state_->sources.erase(it);
    const CFRunLoopMode loopMode =
        mode == RunLoopMode::common ? kCFRunLoopCommonModes : kCFRunLoopDefaultMode;
    CFRunLoopAddSource(CFRunLoopGetMain(), source.get(), loopMode);
    return Registration(
        [source, loopMode] { CFRunLoopRemoveSource(CFRunLoopGetMain(), source.get(), loopMode); });
}

void MacEvents::tapEnable(EventTapRef ref, bool enable) {
    if (const auto tap = state_->tap(ref))
        CGEventTapEnable(tap->port.get(), enable);
}

std::uint64_t MacEvents::eventGetFlags(EventRef event) {
    const auto* mac = macEvent(event);
    if (!mac)
        return 0;
    if (mac->cg)
        return CGEventGetFlags(mac->cg);
    // NSEventModifierFlags keep the device-independent bits where CGEventFlags has them.
    return static_cast<std::uint64_t>(mac->ns.modifierFlags);
}

Point MacEvents::eventGetLocation(EventRef event) {
    const auto* mac = macEvent(event);
    if (!mac)
        return {};
    CGEventRef cg = mac->cg ? mac->cg : mac->ns.CGEvent;
    if (cg) {
        const CGPoint location = CGEventGetLocation(cg);
        return {location.x, location.y};
    }
    // A global monitor's event has no window, so its location is on the screen, in Cocoa
    // coordinates.
    NSScreen* primary = [NSScreen screens].firstObject;
    return flippedVertically(pointFromNS(mac->ns.locationInWindow),
                             primary ? primary.frame.size.height : 0);
}

std::uint16_t MacEvents::eventGetKeyCode(EventRef event) {
    const auto* mac = macEvent(event);
    if (!mac)
        return 0;
    if (mac->cg)
        return static_cast<std::uint16_t>(
            CGEventGetIntegerValueField(mac->cg, kCGKeyboardEventKeycode));
    return mac->ns.keyCode;
}

} // namespace gridmere::macos
