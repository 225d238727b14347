#pragma once

#include "core/Layout.hpp"
#include "platform/Displays.hpp"
#include "platform/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// Conversions between the two screen coordinate spaces, the screen under a point and
// the identity of a screen's display. Every call reads the live screens; nothing is
// cached, so answers follow display changes at once.
class ScreenGeometry {
public:
    ScreenGeometry(Screens& screens, Displays& displays) : screens_(screens), displays_(displays) {}

    Rect axRectFromCocoa(const Rect& r) const;
    Rect cocoaRectFromAX(const Rect& r) const;
    // The screen's visible frame (without menu bar and Dock) in accessibility coordinates.
    Rect visibleFrameAX(const Screen& screen) const;
    // The first screen, in the system's order, whose full frame contains the point.
    std::optional<Screen> screenContainingAX(Point p) const;
    // The screen a window whose centre is at `p` is acted on in: the one under the point,
    // else the main screen, so that a window dragged mostly off every display still lands
    // where the user can see it. None without screens.
    std::optional<Screen> screenForWindowAt(Point p) const;
    // The UUID text of the display behind the screen.
    std::optional<std::string> displayUUID(const Screen& screen) const;

    // The display id a screen's "NSScreenNumber" entry names, read the way NSNumber's
    // unsigned 32-bit accessor reads it: integers wrap, reals are truncated. A value that
    // is not a number, or a real too large for any integer, names no display.
    static std::optional<DisplayID> screenNumber(const Screen& screen);

    // Height of the primary display among `screens` (the screen whose Cocoa origin is 0,0;
    // else the first screen), or 0 without screens: the height the two spaces flip about.
    static double primaryHeight(const std::vector<Screen>& screens);
    // Converts between the spaces for a given primary height; the flip is its own inverse.
    static Rect flipped(const Rect& r, double primaryHeight) {
        return flippedVertically(r, primaryHeight);
    }

    // Pure helpers; both rectangles in the same coordinate space.
    static NormalizedRect normalize(const Rect& rect, const Rect& frame);
    static Rect denormalize(const NormalizedRect& n, const Rect& frame);

private:
    double primaryHeight() const { return primaryHeight(screens_.screens()); }

    Screens& screens_;
    Displays& displays_;
};

} // namespace gridmere
