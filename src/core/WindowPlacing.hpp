#pragma once

#include "core/ManagedWindow.hpp"
#include "platform/Accessibility.hpp"

#include <cstdint>
#include <optional>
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
    // A digest of the window-list records allWindows() starts from (numbers, owners,
    // names, bounds, order), read without asking any application anything. Two equal
    // digests mean allWindows() would meet the same records, so a caller that only wants
    // to know whether anything changed can skip the accessibility round trips. None: there
    // is no cheap way to tell, and the caller must list the windows.
    virtual std::optional<std::uint64_t> listFingerprint() { return std::nullopt; }
    // Whether the last allWindows() heard from every application and window it asked: an
    // application that did not answer then may list more windows on the same records later.
    virtual bool lastListingComplete() const { return true; }
    // Moves and resizes a window; fire-and-forget.
    virtual void setFrame(const AXElement& window, const Rect& frame) = 0;
};

} // namespace gridmere
