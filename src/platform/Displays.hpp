#pragma once

#include "platform/Geometry.hpp"
#include "platform/PropertyList.hpp"
#include "platform/Registration.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gridmere {

using DisplayID = std::uint32_t; // CGDirectDisplayID: run-time id, new on every attach

// CGDisplayChangeSummaryFlags bits used here (the values of the system's header).
namespace displayflags {
inline constexpr std::uint32_t beginConfiguration = 1u << 0; // kCGDisplayBeginConfigurationFlag
inline constexpr std::uint32_t moved = 1u << 1;              // kCGDisplayMovedFlag
inline constexpr std::uint32_t setMain = 1u << 2;            // kCGDisplaySetMainFlag
inline constexpr std::uint32_t setMode = 1u << 3;            // kCGDisplaySetModeFlag
inline constexpr std::uint32_t add = 1u << 4;                // kCGDisplayAddFlag
inline constexpr std::uint32_t remove = 1u << 5;             // kCGDisplayRemoveFlag
inline constexpr std::uint32_t mirror = 1u << 10;            // kCGDisplayMirrorFlag
inline constexpr std::uint32_t unMirror = 1u << 11;          // kCGDisplayUnMirrorFlag
} // namespace displayflags

// CGDisplayReconfigurationCallBack. May be called on any thread. The port holds the
// callback until its registration is dropped (a macOS adapter passes a trampoline as the
// C callback's userInfo and keeps it with the registration).
using DisplayReconfigurationCallback = std::function<void(DisplayID display, std::uint32_t flags)>;

// Quartz display services (CoreGraphics, ColorSync).
class Displays {
public:
    virtual ~Displays() = default;

    // CGGetActiveDisplayList: with an empty span, the count of active displays;
    // otherwise fills up to out.size() ids and returns how many it wrote.
    virtual std::uint32_t activeDisplayList(std::span<DisplayID> out) = 0;
    // CGDisplayMirrorsDisplay: the display this one mirrors, or 0.
    virtual DisplayID mirrorsDisplay(DisplayID display) = 0;
    // CGDisplayCreateUUIDFromDisplayID + CFUUIDCreateString: 36 upper-case hex
    // characters with hyphens, or none.
    virtual std::optional<std::string> uuidString(DisplayID display) = 0;
    // CGDisplayBounds: global display coordinates (origin top-left of the main display).
    virtual Rect bounds(DisplayID display) = 0;
    // CGDisplayPixelsWide / CGDisplayPixelsHigh.
    virtual std::size_t pixelsWide(DisplayID display) = 0;
    virtual std::size_t pixelsHigh(DisplayID display) = 0;
    // CGDisplayVendorNumber / ModelNumber / SerialNumber / IsBuiltin.
    virtual std::uint32_t vendorNumber(DisplayID display) = 0;
    virtual std::uint32_t modelNumber(DisplayID display) = 0;
    virtual std::uint32_t serialNumber(DisplayID display) = 0;
    virtual bool isBuiltin(DisplayID display) = 0;

    // CGDisplayRegisterReconfigurationCallback. Dropping the handle is
    // CGDisplayRemoveReconfigurationCallback; a call already under way on another thread
    // may still finish after it.
    virtual Registration
    registerReconfigurationCallback(DisplayReconfigurationCallback callback) = 0;
};

// One NSScreen, as a value: frames in Cocoa coordinates and its device description,
// whose "NSScreenNumber" entry (when present and a number) is the backing display id.
struct Screen {
    Rect frame;
    Rect visibleFrame;
    PlistValue::Dictionary deviceDescription;
    friend bool operator==(const Screen&, const Screen&) = default;
};

namespace screenkeys {
inline constexpr const char* screenNumber = "NSScreenNumber";
}

// AppKit screens: NSScreen and the screen-parameters notification.
class Screens {
public:
    virtual ~Screens() = default;

    // NSScreen screens: the attached screens; the first is always the one at the origin of
    // the arrangement (the primary display, which has the menu bar).
    virtual std::vector<Screen> screens() = 0;
    // NSScreen mainScreen: the screen of the key window, else the first; none without screens.
    virtual std::optional<Screen> mainScreen() = 0;

    // NSNotificationCenter addObserverForName:object:queue:usingBlock: for
    // NSApplicationDidChangeScreenParametersNotification on the main queue. Dropping the
    // handle is NSNotificationCenter removeObserver:.
    virtual Registration addScreenParametersObserver(std::function<void()> block) = 0;
};

} // namespace gridmere
