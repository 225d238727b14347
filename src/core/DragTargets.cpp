#include "core/DragTargets.hpp"

#include <algorithm>
#include <cmath>

namespace gridmere {

namespace {

// Edges of display arrangements meet on whole points; half a point of slack covers
// frames that were computed rather than given.
constexpr double adjoinSlack = 0.5;

bool meets(double a, double b) {
    return std::abs(a - b) < adjoinSlack;
}

// Whether another screen lies beyond the edge at the pointer's place along it.
bool beyondLeft(const Rect& f, const Rect& o, Point p) {
    return meets(o.maxX(), f.minX()) && o.minY() <= p.y && p.y < o.maxY();
}
bool beyondRight(const Rect& f, const Rect& o, Point p) {
    return meets(o.minX(), f.maxX()) && o.minY() <= p.y && p.y < o.maxY();
}
bool beyondBottom(const Rect& f, const Rect& o, Point p) {
    return meets(o.minY(), f.maxY()) && o.minX() <= p.x && p.x < o.maxX();
}

} // namespace

DragTarget DragTargets::at(Point p, const DragScreen& screen, const std::vector<Rect>& others) {
    const Rect& f = screen.frame;
    const Rect& v = screen.visibleFrame;
    const auto free = [&](bool (*beyond)(const Rect&, const Rect&, Point)) {
        return std::none_of(others.begin(), others.end(),
                            [&](const Rect& o) { return beyond(f, o, p); });
    };
    const bool leftFree = free(beyondLeft);
    const bool rightFree = free(beyondRight);

    const double toLeft = p.x - f.minX();
    const double toRight = f.maxX() - p.x;
    const bool atLeft = leftFree && toLeft <= edgeReach;
    const bool atRight = rightFree && toRight <= edgeReach;
    const bool atTop = p.y <= v.minY() + edgeReach;
    const bool atBottom = free(beyondBottom) && f.maxY() - p.y <= edgeReach;

    // A corner: an edge touched, near a free side and near the top or bottom of what
    // windows may cover (the menu bar and the Dock count as beyond it).
    const bool nearLeft = leftFree && toLeft <= cornerReach;
    const bool nearRight = rightFree && toRight <= cornerReach;
    const bool nearTop = p.y <= v.minY() + cornerReach;
    const bool nearBottom = p.y >= v.maxY() - cornerReach;
    if ((atLeft || atRight || atTop || atBottom) && (nearLeft || nearRight) &&
        (nearTop || nearBottom)) {
        const bool left = nearLeft && (!nearRight || toLeft <= toRight);
        const bool top = nearTop && (!nearBottom || p.y - v.minY() <= v.maxY() - p.y);
        if (top)
            return left ? DragTarget::topLeftQuarter : DragTarget::topRightQuarter;
        return left ? DragTarget::bottomLeftQuarter : DragTarget::bottomRightQuarter;
    }
    if (atLeft)
        return DragTarget::leftHalf;
    if (atRight)
        return DragTarget::rightHalf;
    if (atTop)
        return DragTarget::layoutBar;
    return DragTarget::none;
}

std::optional<LayoutZone> DragTargets::zone(DragTarget target) {
    switch (target) {
    case DragTarget::leftHalf:
        return LayoutZone{"halves", 0};
    case DragTarget::rightHalf:
        return LayoutZone{"halves", 1};
    case DragTarget::topLeftQuarter:
        return LayoutZone{"quarters", 0};
    case DragTarget::topRightQuarter:
        return LayoutZone{"quarters", 1};
    case DragTarget::bottomLeftQuarter:
        return LayoutZone{"quarters", 2};
    case DragTarget::bottomRightQuarter:
        return LayoutZone{"quarters", 3};
    case DragTarget::none:
    case DragTarget::layoutBar:
        break;
    }
    return std::nullopt;
}

} // namespace gridmere
