#include "accessibility/WindowAccessor.hpp"

#include <algorithm>
#include <cmath>

namespace gridmere {
namespace {

// A window counts as filling the visible frame within this many points on every measure:
// applications round their sizes to their own increments (text grids, aspect ratios), so
// a window we zoomed may not land exactly on the frame we gave it.
constexpr double zoomedTolerance = 4;
// The frame read back after the write must differ by more than this to count as a
// change; anything less is the application's rounding, not a move.
constexpr double changeTolerance = 1;

bool within(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.minX() - b.minX()) <= tolerance &&
           std::abs(a.minY() - b.minY()) <= tolerance &&
           std::abs(a.absWidth() - b.absWidth()) <= tolerance &&
           std::abs(a.absHeight() - b.absHeight()) <= tolerance;
}

} // namespace

void WindowAccessor::forgetFrame(const AXElementKey& key) {
    previousFrames_.erase(key);
    auto it = std::find(previousOrder_.begin(), previousOrder_.end(), key);
    if (it != previousOrder_.end())
        previousOrder_.erase(it);
}

bool WindowAccessor::trueZoom(const AXElement& window, const Rect& visibleFrameAX) {
    const auto before = frame(window);
    if (!before)
        return false;
    const AXElementKey key{window};
    auto saved = previousFrames_.find(key);
    // A window counts as zoomed when it fills the visible frame, or when it is still where
    // our own zoom left it: an application that clamps the zoomed frame (a minimum size
    // larger than the screen) never comes near the visible frame, and zooming it again
    // would overwrite the frame to go back to with the zoomed one.
    const bool restoring = within(*before, visibleFrameAX, zoomedTolerance) ||
                           (saved != previousFrames_.end() &&
                            within(*before, saved->second.zoomedFrame, zoomedTolerance));

    Rect target;
    if (restoring) {
        // A window that fills the screen without a remembered frame was zoomed by someone
        // else; the caller hands the click to the application instead.
        if (saved == previousFrames_.end())
            return false;
        target = saved->second.frame;
        forgetFrame(key);
    } else {
        const bool known = saved != previousFrames_.end();
        if (!known && previousFrames_.size() >= trueZoomCapacity)
            evictOne();
        if (!known)
            previousOrder_.push_back(key);
        // A window zoomed earlier and then moved by hand remembers where it is now, and
        // keeps its place in the order. Until the frame is read back, the window is taken
        // to have gone where it was sent.
        previousFrames_.insert_or_assign(key, SavedZoom{*before, visibleFrameAX});
        target = visibleFrameAX;
    }

    setFrame(window, target);

    // The writes report nothing useful; only where the window is now tells whether the
    // application went along.
    const auto after = frame(window);
    if (!after)
        return false;
    if (!within(*after, *before, changeTolerance)) {
        if (!restoring)
            previousFrames_.at(key).zoomedFrame = *after;
        return true;
    }
    // The window refused. After a restore the saved frame is already gone; after a zoom,
    // forget it too, so a fixed window leaves nothing behind.
    if (!restoring)
        forgetFrame(key);
    return false;
}

void WindowAccessor::evictOne() {
    if (previousOrder_.empty())
        return;
    // Windows that were closed never come back for their frame; drop the oldest of them
    // before anything still open.
    auto victim = std::find_if(previousOrder_.begin(), previousOrder_.end(),
                               [this](const AXElementKey& key) { return !frame(key.element); });
    if (victim == previousOrder_.end())
        victim = previousOrder_.begin();
    previousFrames_.erase(*victim);
    previousOrder_.erase(victim);
}

} // namespace gridmere
