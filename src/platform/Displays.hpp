#pragma once

#include "platform/Geometry.hpp"
#include "platform/PropertyList.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gridmere {

using DisplayID = std::uint32_t; // CGDirectDisplayID: run-time id, new on every attach

// CGDisplayChangeSummaryFlags bits used here.
namespace displayflags {
inline constexpr std::uint32_t beginConfiguration = 1u << 0;
inline constexpr std::uint32_t add = 1u << 4;
inline constexpr std::uint32_t remove = 1u << 5;
inline constexpr std::uint32_t setOrigin = 1u << 2;
inline constexpr std::uint32_t mirror = 1u << 3;
} // namespace displayflags

// CGDisplayReconfigurationCallBack. May be called on any thread.
using DisplayReconfigurationCallback = void (*)(DisplayID display, std::uint32_t flags,
                                                void* userInfo);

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

    // CGDisplayRegisterReconfigurationCallback / CGDisplayRemoveReconfigurationCallback.
    // The pair (callback, userInfo) identifies a registration.
    virtual void registerReconfigurationCallback(DisplayReconfigurationCallback callback,
                                                 void* userInfo) = 0;
    virtual void removeReconfigurationCallback(DisplayReconfigurationCallback callback,
                                               void* userInfo) = 0;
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

using ObserverToken = std::uint64_t;

// AppKit screens: NSScreen and the screen-parameters notification.
class Screens {
public:
    virtual ~Screens() = default;

    // NSScreen screens: the attached screens in the system's order (the first is the one
    // with the menu bar, which need not be the primary display).
    virtual std::vector<Screen> screens() = 0;
    // NSScreen mainScreen: the screen of the key window, else the first; none without screens.
    virtual std::optional<Screen> mainScreen() = 0;

    // NSApplicationDidChangeScreenParametersNotification on the main queue.
    virtual ObserverToken addScreenParametersObserver(std::function<void()> block) = 0;
    virtual void removeScreenParametersObserver(ObserverToken token) = 0;
};

} // namespace gridmere
