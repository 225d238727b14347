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
    // The on-screen windows of other applications, with their elements.
    virtual std::vector<PlacedWindow> allWindows() = 0;
    // A digest of the window-list records allWindows() starts from (numbers, owners,
    // names, bounds, order), read without asking any application anything. Two equal
    // digests mean allWindows() would meet the same records, so a caller that only wants
    // to know whether anything changed can skip the accessibility round trips. None: there
    // is no cheap way to tell, and the caller must list the windows.
    virtual std::optional<std::uint64_t> listFingerprint() { return std::nullopt; }
    // Moves and resizes a window; fire-and-forget.
    virtual void setFrame(const AXElement& window, const Rect& frame) = 0;
};

} // namespace gridmere
