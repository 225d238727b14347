#pragma once

#include "core/ManagedWindow.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Registration.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace gridmere {

struct PlacedWindow {
    ManagedWindow window;
    AXElement element; // the accessibility window element it was built from
};

// What a listing in pieces found (WindowPlacing::listWindows).
struct WindowListing {
    std::vector<PlacedWindow> windows; // as allWindows() lists them
    // Whether every application and window asked answered (lastListingComplete()).
    bool complete = true;
    // With ListedFrames::windowList: the records of the list no accessibility window
    // claimed, each as the list showed it (number, process, owner, name, bounds).
    std::vector<ManagedWindow> unclaimed;
};

// Whose frames a listing hands out.
enum class ListedFrames {
    // As the applications gave them when asked, as allWindows() does.
    accessibility,
    // As the window list showed them when the listing began: the windows' places at that
    // moment, whatever the system does to them while the applications are asked. A window
    // is joined to its record by the frame it has when asked; one the system moved
    // meanwhile is joined through the list read again at the end (by its number there),
    // and keeps its place in the listing's order.
    windowList,
};

// One window to move, and where.
struct FrameMove {
    AXElement window;
    Rect frame;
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

    // The listing allWindows() makes, handed to `done` on the main thread. A placer whose
    // applications may answer slowly lists in pieces the run loop turns between, so that
    // the main thread is never held for the sum of every application's answers; `done` may
    // run before this returns. Dropping the handle stops the listing and `done` is not
    // called. This one lists at once.
    virtual Registration listWindows(ListedFrames frames, std::function<void(WindowListing)> done) {
        (void)frames;
        WindowListing listing{allWindows(), false, {}};
        listing.complete = lastListingComplete();
        done(std::move(listing));
        return {};
    }
    // Moves each window as setFrame does, in order, then calls `done`; paced and stopped
    // as listWindows is. This one moves them all at once.
    virtual Registration setFrames(std::vector<FrameMove> moves, std::function<void()> done) {
        for (const auto& move : moves)
            setFrame(move.window, move.frame);
        done();
        return {};
    }
};

} // namespace gridmere
