#pragma once

#include "platform/PropertyList.hpp"

#include <cstdint>
#include <optional>

namespace gridmere {

// Option bits and record keys of the system window list.
namespace windowlist {
inline constexpr std::uint32_t optionOnScreenOnly = 1;
inline constexpr std::uint32_t optionExcludeDesktopElements = 16;
inline constexpr std::uint32_t nullWindowID = 0;

inline constexpr const char* keyLayer = "kCGWindowLayer";
inline constexpr const char* keyOwnerPID = "kCGWindowOwnerPID";
inline constexpr const char* keyNumber = "kCGWindowNumber";
inline constexpr const char* keyBounds = "kCGWindowBounds";
inline constexpr const char* keyOwnerName = "kCGWindowOwnerName";
inline constexpr const char* keyName = "kCGWindowName";
// Keys of the bounds dictionary (the dictionary form of a rectangle).
inline constexpr const char* keyX = "X";
inline constexpr const char* keyY = "Y";
inline constexpr const char* keyWidth = "Width";
inline constexpr const char* keyHeight = "Height";
} // namespace windowlist

// Quartz window services: CGWindowListCopyWindowInfo.
class WindowList {
public:
    virtual ~WindowList() = default;

    // An array of dictionaries, one per window, front to back, or no value at all.
    // Bounds are in accessibility coordinates. Every field may be missing or mistyped.
    virtual std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                                     std::uint32_t relativeToWindow) = 0;
};

} // namespace gridmere
