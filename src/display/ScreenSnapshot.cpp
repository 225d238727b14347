/*
 * Reads the screens once, flipping each frame and visible frame into accessibility coordinates
 * against the height ScreenGeometry::primaryHeight gives, and finding each one's display UUID.
 * screenForAX and titleBarReachable then only scan these entries, in the system's screen order.
 */
#include "display/ScreenSnapshot.hpp"

#include "core/ManagedWindow.hpp"
#include "core/ScreenGeometry.hpp"

namespace gridmere {

ScreenSnapshot::ScreenSnapshot(Screens& screens, Displays& displays) {
    const ScreenGeometry geometry(screens, displays);
    auto all = screens.screens();
    const double height = ScreenGeometry::primaryHeight(all);
    entries_.reserve(all.size());
    for (auto& s : all) {
        Entry entry{std::move(s), {}, {}, std::nullopt};
        entry.frameAX = ScreenGeometry::flipped(entry.screen.frame, height);
        entry.visibleFrameAX = ScreenGeometry::flipped(entry.screen.visibleFrame, height);
        entry.displayUUID = geometry.displayUUID(entry.screen);
        entries_.push_back(std::move(entry));
    }
}

const ScreenSnapshot::Entry* ScreenSnapshot::screenForAX(const Rect& rect) const {
    const Point centre = rect.center();
    for (const auto& entry : entries_)
        if (entry.frameAX.contains(centre))
            return &entry;
    const Entry* best = nullptr;
    // Starting below zero lets a rect on no screen still pick the first entry, and the strict
    // comparison keeps the first of equal overlaps.
    double bestArea = -1;
    for (const auto& entry : entries_) {
        const double area = entry.frameAX.overlapArea(rect);
        if (area > bestArea) {
            best = &entry;
            bestArea = area;
        }
    }
    return best;
}

bool ScreenSnapshot::titleBarReachable(const Rect& frameAX) const {
    // The top of the visible frame is the bottom of the menu bar: a Dock never sits on
    // the top edge.
    const Point topMiddle{frameAX.midX(), frameAX.minY()};
    for (const auto& entry : entries_)
        if (entry.frameAX.contains(topMiddle)) {
            if (frameAX.minY() < entry.visibleFrameAX.minY())
                return false;
            // Only the first screen holding the middle of the top edge is checked.
            break;
        }
    // A strip titleBarHeight tall along the frame's top; it only has to touch one screen's area
    // running from its visible frame's top down to its full frame's bottom.
    const Rect bar{frameAX.minX(), frameAX.minY(), frameAX.absWidth(), titleBarHeight};
    for (const auto& entry : entries_) {
        const double top = entry.visibleFrameAX.minY();
        const Rect belowMenuBar{entry.frameAX.minX(), top, entry.frameAX.absWidth(),
                                entry.frameAX.maxY() - top};
        if (bar.intersects(belowMenuBar))
            return true;
    }
    return false;
}

} // namespace gridmere
