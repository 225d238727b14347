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
    // The on-screen windows of other applications, with their elements, in a fixed
    // order: applications in the order their frontmost window appears in the system
    // window list (front to back), and each application's windows in the order the
    // application lists them (its own front to back). The same desktop always gives the
    // same sequence, so whatever is handed out in this order (placements on restore) is
    // handed out alike every time.
    virtual std::vector<PlacedWindow> allWindows() = 0;
    // Moves and resizes a window; fire-and-forget.
    virtual void setFrame(const AXElement& window, const Rect& frame) = 0;
};

} // namespace gridmere
