#include "core/ScreenGeometry.hpp"

namespace gridmere {

double ScreenGeometry::primaryHeight() const {
    const auto all = screens_.screens();
    if (all.empty())
        return 0;
    for (const auto& s : all)
        if (s.frame.x == 0 && s.frame.y == 0)
            return s.frame.absHeight();
    return all.front().frame.absHeight();
}

Rect ScreenGeometry::axRectFromCocoa(const Rect& r) const {
    return {r.minX(), primaryHeight() - r.maxY(), r.absWidth(), r.absHeight()};
}

Rect ScreenGeometry::cocoaRectFromAX(const Rect& r) const {
    return {r.minX(), primaryHeight() - r.maxY(), r.absWidth(), r.absHeight()};
}

Rect ScreenGeometry::visibleFrameAX(const Screen& screen) const {
    return axRectFromCocoa(screen.visibleFrame);
}

std::optional<Screen> ScreenGeometry::screenContainingAX(Point p) const {
    for (const auto& s : screens_.screens())
        if (axRectFromCocoa(s.frame).contains(p))
            return s;
    return std::nullopt;
}

std::optional<std::string> ScreenGeometry::displayUUID(const Screen& screen) const {
    auto it = screen.deviceDescription.find(screenkeys::screenNumber);
    if (it == screen.deviceDescription.end())
        return std::nullopt;
    const auto number = it->second.asNumber();
    if (!number)
        return std::nullopt;
    // The number holds a CGDirectDisplayID; read it as unsigned 32-bit.
    const auto id = static_cast<DisplayID>(static_cast<std::int64_t>(*number));
    return displays_.uuidString(id);
}

NormalizedRect ScreenGeometry::normalize(const Rect& r, const Rect& f) {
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
