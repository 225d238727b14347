#pragma once

#include "platform/Displays.hpp"
#include "platform/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// The screens as they are at one moment, read once, with what capture and restore ask of
// each one worked out once: its frames in accessibility coordinates and its display's
// UUID. One snapshot serves every window of a capture or a restore, taken at the moment
// the windows' frames stand for: the screens may change between the pieces of its work.
class ScreenSnapshot {
public:
    struct Entry {
        Screen screen;
        Rect frameAX;
        Rect visibleFrameAX;
        std::optional<std::string> displayUUID;
    };

    ScreenSnapshot(Screens& screens, Displays& displays);

    const std::vector<Entry>& entries() const { return entries_; }

    // The screen a frame (accessibility coordinates) belongs to: the first screen, in the
    // system's order, whose full frame holds the frame's centre, else the one it overlaps
    // most (the first of equals, so a frame on no screen belongs to the first one); none
    // without screens.
    const Entry* screenForAX(const Rect& rect) const;

    // Whether a window with this frame (accessibility coordinates) can still be dragged
    // by its title bar, as the system keeps every window: its top edge not above the
    // menu bar of the screen that holds the middle of that edge, and some of its title
    // bar on a screen below that screen's menu bar.
    bool titleBarReachable(const Rect& frameAX) const;

private:
    std::vector<Entry> entries_;
};

} // namespace gridmere
