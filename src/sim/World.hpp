#pragma once

#include "platform/Displays.hpp"
#include "platform/Geometry.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::sim {

// The state of the simulated Mac desktop: displays, applications and windows, the
// permissions and the virtual clock. Port adapters (SimAccessibility, SimWindowList, ...)
// answer from it; the scenario runner and tests change it the way a user or the system
// would. All geometry is in accessibility coordinates (which, for displays, are the
// global display coordinates) unless a name ends in Cocoa.

enum class DockEdge { none, bottom, left, right };

struct SimDisplay {
    std::string name;
    DisplayID id = 0;                // run-time id: new on every attach
    std::optional<std::string> uuid; // none: the display reports no UUID
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool builtin = false;
    Size pixels;                        // pixel size (default: twice the point size)
    Rect bounds;                        // global display coordinates, in points
    double menuBarHeight = 25;          // only the screen listed first carries the menu bar
    DockEdge dock = DockEdge::none;
    double dockSize = 0;
    std::optional<std::string> mirrors; // name of the display this one mirrors
    bool hasScreenNumber = true;        // false: its screen's device description lacks it
};

enum class GreenButtonKind { zoom, fullscreen, none };

// Title-bar layout shared by the accessibility tree, hit-testing and the renderer.
namespace titlebar {
inline constexpr double height = 28;
inline constexpr double buttonSize = 14;
inline constexpr double buttonTop = 7;      // from the window's top edge
inline constexpr double closeLeft = 8;      // from the window's left edge
inline constexpr double buttonSpacing = 20; // left edge to left edge
enum class Button { close, minimize, zoom };
Rect buttonFrame(const Rect& windowFrame, Button button);
Rect barFrame(const Rect& windowFrame);
Rect contentFrame(const Rect& windowFrame);
} // namespace titlebar

// Ways a window's window-list record can be damaged, for the enumeration's type checks.
enum class ListFieldFault { none, missing, wrongType };

struct SimWindow {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    std::string title;
    std::optional<std::string> listName; // window-list name; none: the record has no name
    Rect frame;
    int layer = 0;
    bool minimized = false;
    bool fullscreen = false;
    bool otherSpace = false;
    std::optional<Size> minSize; // writes below it are clamped
    bool fixed = false;          // position and size writes are refused
    GreenButtonKind button = GreenButtonKind::fullscreen;
    std::optional<Rect> nativeZoomRestore; // frame before the application's own zoom
    std::optional<Rect> frameBeforeFullscreen;
    // Faults of this window's window-list record, by key (e.g. "kCGWindowLayer").
    std::map<std::string, ListFieldFault> listFaults;
    // Faults of accessibility attributes: the attribute answers with a string instead.
    std::vector<std::string> mistypedAttributes;
};

struct SimApp {
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleId;
    bool hidden = false;
    bool unresponsive = false;   // every accessibility call waits for its timeout and fails
    bool enhancedUI = false;     // "AXEnhancedUserInterface"
    // While enhancedUI is on, this application applies position writes wrongly (as some
    // applications do while animating for assistive technology).
    bool misplacesWhileEnhanced = false;
    std::uint32_t color = 0x4a90d9; // content colour used when the desktop is drawn
};

enum class Permission { accessibility, inputMonitoring, screenRecording };

} // namespace gridmere::sim
