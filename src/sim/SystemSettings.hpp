#pragma once

#include "sim/World.hpp"

#include <string_view>

namespace gridmere::sim {

// A stand-in for the system's own settings application, as far as Gridmere sends the user
// there: opening the Accessibility pane's URL brings up a "System Settings" window that
// lists the applications asking to control the computer (Gridmere), each with a switch.
// Clicking the switch grants or withdraws the permission, as the user does on a Mac (which
// asks for the user's password first).
namespace systemsettings {

inline constexpr std::string_view appName = "System Settings";
inline constexpr std::string_view bundleId = "com.apple.systempreferences";
inline constexpr std::string_view accessibilityURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr std::string_view accessibilityTitle = "Accessibility";

// The pane's parts, from a window's frame: the group box with the list's one row, and the
// switch at its right end.
Rect listRow(const Rect& windowFrame);
Rect switchFrame(const Rect& windowFrame);

// What the system does with a URL: the Accessibility pane's opens (or brings to the front)
// the settings window showing it, which takes the keyboard. True when the URL was that
// pane's.
bool open(World& world, std::string_view url);

// A click that went down at `down` and up at `up` in the window: on the switch of a
// settings pane, both times, it flips the permission in the settings. True when it did.
bool click(World& world, std::uint32_t window, Point down, Point up);

} // namespace systemsettings
} // namespace gridmere::sim
