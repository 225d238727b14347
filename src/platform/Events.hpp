#pragma once

#include "platform/Geometry.hpp"
#include "platform/Registration.hpp"
#include "platform/RunLoop.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace gridmere {

// CGEventType (and NSEventType, which numbers these kinds alike). The two tap-disabled
// notices are not events: the system hands them to a tap's callback as event types.
enum class EventType : std::uint32_t {
    null = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    keyDown = 10,
    keyUp = 11,
    scrollWheel = 22,
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

using EventMask = std::uint64_t;

// CGEventMaskBit / NSEventMaskFromType: one bit per event type.
constexpr EventMask eventMaskBit(EventType type) {
    return EventMask{1} << static_cast<std::uint32_t>(type);
}

namespace eventmask {
// NSEventMaskMouseMoved (32).
inline constexpr EventMask mouseMoved = eventMaskBit(EventType::mouseMoved);
// NSEventMaskLeftMouseDown | NSEventMaskRightMouseDown (10).
inline constexpr EventMask mouseDowns =
    eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseDown);
// NSEventMaskKeyDown (1024).
inline constexpr EventMask keyDown = eventMaskBit(EventType::keyDown);
} // namespace eventmask

// Virtual key codes (kVK_*) used here.
namespace keycode {
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
} // namespace keycode

// CGEventFlags bits used here.
namespace eventflags {
inline constexpr std::uint64_t maskShift = 0x20000;     // kCGEventFlagMaskShift
inline constexpr std::uint64_t maskControl = 0x40000;   // kCGEventFlagMaskControl
inline constexpr std::uint64_t maskAlternate = 0x80000; // kCGEventFlagMaskAlternate: Option
inline constexpr std::uint64_t maskCommand = 0x100000;  // kCGEventFlagMaskCommand
} // namespace eventflags

// CGEventTapLocation, CGEventTapPlacement, CGEventTapOptions.
enum class EventTapLocation : std::uint32_t { hid = 0, session = 1, annotatedSession = 2 };
enum class EventTapPlacement : std::uint32_t { headInsert = 0, tailAppend = 1 };
enum class EventTapOptions : std::uint32_t { defaultTap = 0, listenOnly = 1 };

// An event as a monitor handler or a tap callback receives it (NSEvent, CGEventRef). It is
// opaque: its flags and location are read through the Events port, and it lives only for
// the duration of the call.
class Event {
public:
    virtual ~Event() = default;
};
using EventRef = Event*;

// CGEventTapCallBack: returns the event to pass it on (possibly another one), or null to
// drop it. For a tap-disabled notice the returned value is ignored. The port holds the
// callback for the life of the tap (a macOS adapter passes a trampoline as the C
// callback's userInfo and keeps it beside the tap), so nothing else has to outlive it.
// The CGEventTapProxy argument is left out: Gridmere never posts through it.
using EventTapCallback = std::function<EventRef(EventType type, EventRef event)>;

using EventTapRef = std::uint64_t;      // CFMachPortRef of an event tap
using RunLoopSourceRef = std::uint64_t; // CFRunLoopSourceRef

// A created event tap: its mach port, for CGEventTapEnable and the run-loop source, and
// the registration that takes the tap down when dropped.
struct EventTap {
    EventTapRef ref = 0;
    Registration registration;
};

// Pointer, global event monitors and event taps: AppKit's NSEvent class methods and Quartz
// event services. Everything here runs on the main thread.
class Events {
public:
    virtual ~Events() = default;

    // NSEvent mouseLocation: where the pointer is, in Cocoa coordinates.
    virtual Point mouseLocation() = 0;

    // NSEvent addGlobalMonitorForEventsMatchingMask:handler:. The handler sees events of
    // the mask only while they are bound for another application; it cannot change them.
    // An empty handle when the system does not add the monitor. Dropping the handle is
    // NSEvent removeMonitor:.
    virtual Registration addGlobalMonitor(EventMask mask,
                                          std::function<void(EventRef)> handler) = 0;

    // CGEventTapCreate. The tap sees the events of the mask before any application and
    // decides whether they go on. None when the system refuses the tap (the process lacks
    // the permission). A new tap is enabled but receives nothing until its run-loop source
    // is added to a run loop. Dropping the tap's registration is CGEventTapEnable(false)
    // and CFMachPortInvalidate: the tap is gone for good.
    virtual std::optional<EventTap> tapCreate(EventTapLocation location,
                                              EventTapPlacement placement, EventTapOptions options,
                                              EventMask mask, EventTapCallback callback) = 0;
    // CFMachPortCreateRunLoopSource(kCFAllocatorDefault, tap, 0).
    virtual RunLoopSourceRef machPortCreateRunLoopSource(EventTapRef tap) = 0;
    // CFRunLoopAddSource on CFRunLoopGetMain(), in the given mode (RunLoopMode::common:
    // kCFRunLoopCommonModes). Dropping the handle is CFRunLoopRemoveSource.
    virtual Registration runLoopAddSource(RunLoopSourceRef source, RunLoopMode mode) = 0;
    // CGEventTapEnable.
    virtual void tapEnable(EventTapRef tap, bool enable) = 0;

    // CGEventGetFlags.
    virtual std::uint64_t eventGetFlags(EventRef event) = 0;
    // CGEventGetLocation: accessibility coordinates.
    virtual Point eventGetLocation(EventRef event) = 0;
    // NSEvent keyCode of a key event: the virtual key code (kVK_Escape is 53).
    virtual std::uint16_t eventGetKeyCode(EventRef event) = 0;
};

} // namespace gridmere
