#include "accessibility/WindowAccessor.hpp"
#include "core/ScreenGeometry.hpp"

#include <algorithm>

namespace gridmere {
namespace {

// A window counts as filling the visible frame within this many points on every measure:
// applications round their sizes to their own increments (text grids, aspect ratios), so
// a window we zoomed may not land exactly on the frame we gave it.
constexpr double zoomedTolerance = 4;
// The frame read back after the write must differ by more than this to count as a
// change; anything less is the application's rounding, not a move.
constexpr double changeTolerance = 1;

// The frame moved (and if need be shrunk) into `area`, as close to where it was as fits.
Rect keptInside(const Rect& frame, const Rect& area) {
    const double width = std::min(frame.absWidth(), area.absWidth());
    const double height = std::min(frame.absHeight(), area.absHeight());
    return {std::clamp(frame.minX(), area.minX(), area.maxX() - width),
            std::clamp(frame.minY(), area.minY(), area.maxY() - height), width, height};
}

} // namespace

bool WindowAccessor::onSomeScreen(const Rect& frameAX) {
    const auto screens = platform_.screens.screens();
    const double primaryHeight = ScreenGeometry::primaryHeight(screens);
    return std::any_of(screens.begin(), screens.end(), [&](const Screen& screen) {
        return ScreenGeometry::flipped(screen.frame, primaryHeight).intersects(frameAX);
    });
}

bool WindowAccessor::trueZoom(const AXElement& window, const Rect& visibleFrameAX) {
    const auto before = frame(window);
    if (!before)
        return false;
    const ZoomMemory::Saved* saved = zoomMemory_.find(window);
    // A window counts as zoomed when it fills the visible frame, or when it is still where
    // our own zoom left it: an application that clamps the zoomed frame (a minimum size
    // larger than the screen) never comes near the visible frame, and zooming it again
    // would overwrite the frame to go back to with the zoomed one.
    const bool restoring = before->equalWithin(visibleFrameAX, zoomedTolerance) ||
                           (saved && before->equalWithin(saved->zoomedFrame, zoomedTolerance));

    Rect target;
    if (restoring) {
        // A window that fills the screen without a remembered frame was zoomed by someone
        // else; the caller hands the click to the application instead.
        if (!saved)
            return false;
        target =
            onSomeScreen(saved->frame) ? saved->frame : keptInside(saved->frame, visibleFrameAX);
        zoomMemory_.forget(window);
    } else {
        // A window zoomed earlier and then moved by hand remembers where it is now, and
        // keeps its place in the order. Until the frame is read back, the window is taken
        // to have gone where it was sent.
        zoomMemory_.remember(window, {*before, visibleFrameAX});
        target = visibleFrameAX;
    }

    setFrame(window, target);

    // The writes report nothing useful; only where the window is now tells whether the
    // application went along.
    const auto after = frame(window);
    if (!after)
        return false;
    if (!after->equalWithin(*before, changeTolerance)) {
        if (!restoring)
            zoomMemory_.setZoomedFrame(window, *after);
        return true;
    }
    // The window refused. After a restore the saved frame is already gone; after a zoom,
    // forget it too, so a fixed window leaves nothing behind.
    if (!restoring)
        zoomMemory_.forget(window);
    return false;
}

} // namespace gridmere
