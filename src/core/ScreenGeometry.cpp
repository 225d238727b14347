/*
 * Flips rectangles between Cocoa and accessibility space about the primary screen's height, read
 * afresh from the live screen list on each call. It also finds screens under points, maps screens
 * to display UUIDs, and scales rectangles against a frame.
 */
#include "core/ScreenGeometry.hpp"

#include <cmath>

namespace gridmere {

double ScreenGeometry::primaryHeight(const std::vector<Screen>& all) {
    if (all.empty())
        return 0;
    for (const auto& s : all)
        if (s.frame.x == 0 && s.frame.y == 0)
            return s.frame.absHeight();
    return all.front().frame.absHeight();
}

Rect ScreenGeometry::axRectFromCocoa(const Rect& r) const {
    return flipped(r, primaryHeight());
}

Rect ScreenGeometry::cocoaRectFromAX(const Rect& r) const {
    return flipped(r, primaryHeight());
}

Rect ScreenGeometry::visibleFrameAX(const Screen& screen) const {
    return axRectFromCocoa(screen.visibleFrame);
}

std::optional<Screen> ScreenGeometry::screenContainingAX(Point p) const {
    // Each Cocoa frame is flipped before the test because `p` is in accessibility coordinates.
    for (const auto& s : screens_.screens())
        if (axRectFromCocoa(s.frame).contains(p))
            return s;
    return std::nullopt;
}

std::optional<Screen> ScreenGeometry::screenForWindowAt(Point p) const {
    if (auto under = screenContainingAX(p))
        return under;
    return screens_.mainScreen();
}

std::optional<std::string> ScreenGeometry::displayUUID(const Screen& screen) const {
    const auto id = screenNumber(screen);
    // A screen without a usable number yields none without consulting the displays.
    if (!id)
        return std::nullopt;
    return displays_.uuidString(*id);
}

std::optional<DisplayID> ScreenGeometry::screenNumber(const Screen& screen) {
    auto it = screen.deviceDescription.find(screenkeys::screenNumber);
    if (it == screen.deviceDescription.end())
        return std::nullopt;
    if (auto integer = it->second.asInteger())
        return static_cast<DisplayID>(*integer);
    if (auto real = it->second.asNumber()) {
        // NaN and infinity have no integer, and magnitudes near 9.2e18 would overflow the 64-bit
        // conversion, so both are refused. A finite real such as 3.7 truncates to 3.
        if (!std::isfinite(*real) || std::fabs(*real) >= 9.2e18)
            return std::nullopt;
        return static_cast<DisplayID>(static_cast<std::int64_t>(*real));
    }
    return std::nullopt;
}

NormalizedRect ScreenGeometry::normalize(const Rect& r, const Rect& f) {
    // The negated test also sends a NaN size here rather than dividing by it. For example, r
    // (150,100,300,200) in f (100,0,1000,800) gives (0.05,0.125,0.3,0.25).
    if (!(f.absWidth() > 0 && f.absHeight() > 0))
        return {0, 0, 0, 0};
    return {(r.minX() - f.minX()) / f.absWidth(), (r.minY() - f.minY()) / f.absHeight(),
            r.absWidth() / f.absWidth(), r.absHeight() / f.absHeight()};
}

Rect ScreenGeometry::denormalize(const NormalizedRect& n, const Rect& f) {
    return {f.minX() + n.x * f.absWidth(), f.minY() + n.y * f.absHeight(), n.w * f.absWidth(),
            n.h * f.absHeight()};
}

} // namespace gridmere
