#pragma once

#include "platform/Geometry.hpp"
#include "platform/StatusBar.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::sim {

// The status area on the right of every display's menu bar and the pull-down menu of a
// status item, as plain values: what the world holds, hit-testing reads and the renderer
// draws. All geometry is in accessibility coordinates.

// Placement of the status area, from the display's right edge: margin, clock, Control
// Center, then the applications' items (the newest nearest to Control Center). Fixed
// widths keep an item where a click on it is expected, whatever text the clock shows.
namespace menubar {
inline constexpr double rightMargin = 8;
inline constexpr double clockSlot = 86;
inline constexpr double controlCenterSlot = 32;
inline constexpr double statusItemWidth = 32;
// Where the status item at `index` (0: nearest Control Center) sits in the menu bar of a
// display with those bounds and that menu-bar height.
Rect statusItemFrame(const Rect& displayBounds, double menuBarHeight, std::size_t index = 0);
} // namespace menubar

// The metrics of a pull-down menu as the system draws one (13-point system font).
namespace menulayout {
inline constexpr double fontSize = 13;
inline constexpr double rowHeight = 22;
inline constexpr double separatorHeight = 11;
inline constexpr double verticalPadding = 5; // above the first row and below the last
inline constexpr double textLeft = 24;       // from the menu's left edge; the check mark
inline constexpr double checkLeft = 8;       // column lies left of the text
inline constexpr double rightPadding = 14;   // after the text or the key equivalent
inline constexpr double keyGap = 28;         // least space between text and key equivalent
inline constexpr double minWidth = 120;
inline constexpr double gapBelowBar = 1;  // between the menu bar and the menu's top
inline constexpr double screenMargin = 6; // a menu keeps this far from the display's edge
inline constexpr double highlightInset = 5;
inline constexpr double cornerRadius = 6;
} // namespace menulayout

// One of Gridmere's items in the menu bar.
struct SimStatusItem {
    StatusItemID id = 0;
    std::string title;
    std::string symbolName;
};

// One row of an open menu: what the application described, laid out.
struct SimMenuRow {
    MenuItemKind kind = MenuItemKind::command;
    std::string title;
    bool checked = false;
    std::string keyEquivalent;
    std::uint32_t keyModifiers = 0;
    Rect frame; // the row across the menu's full width
    bool enabled() const {
        return kind == MenuItemKind::command || kind == MenuItemKind::checkmark;
    }
    // How the key equivalent is written at the row's right: "⌘Q".
    std::string keyEquivalentLabel() const;
};

// The menu open under a status item.
struct SimOpenMenu {
    StatusItemID item = 0;
    std::string display; // whose menu bar it hangs from
    Rect frame;
    std::vector<SimMenuRow> rows;
    std::optional<std::size_t> highlighted; // the enabled row under the pointer
    // The row under the point, if any (separators and text lines included).
    std::optional<std::size_t> rowAt(Point p) const;
};

} // namespace gridmere::sim
