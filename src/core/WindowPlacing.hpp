#pragma once

#include "core/ManagedWindow.hpp"
#include "platform/Accessibility.hpp"

#include <vector>

namespace gridmere {

struct PlacedWindow {
    ManagedWindow window;
    AXElement element; // the accessibility window element it was built from
};

// How the recall service lists and moves windows.
class WindowPlacing {
public:
    virtual ~WindowPlacing() = default;
    // The on-screen windows of other applications, with their elements.
    virtual std::vector<PlacedWindow> allWindows() = 0;
    // Moves and resizes a window; fire-and-forget.
    virtual void setFrame(const AXElement& window, const Rect& frame) = 0;
};

} // namespace gridmere
