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
    const bool restoring = within(*before, visibleFrameAX, zoomedTolerance);

    Rect target;
    if (restoring) {
        // A window that fills the screen without a remembered frame was zoomed by someone
        // else; the caller hands the click to the application instead.
        auto saved = previousFrames_.find(key);
        if (saved == previousFrames_.end())
            return false;
        target = saved->second;
        forgetFrame(key);
    } else {
        const bool known = previousFrames_.contains(key);
        if (!known && previousFrames_.size() >= trueZoomCapacity)
            evictOne();
        if (!known)
            previousOrder_.push_back(key);
        // A window zoomed earlier and then moved by hand remembers where it is now, and
        // keeps its place in the order.
        previousFrames_.insert_or_assign(key, *before);
        target = visibleFrameAX;
    }

    setFrame(window, target);

    // The writes report nothing useful; only where the window is now tells whether the
    // application went along.
    const auto after = frame(window);
    if (!after)
        return false;
    if (!within(*after, *before, changeTolerance))
        return true;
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
