#include "core/ZoneNavigation.hpp"

#include <cmath>
#include <limits>

namespace gridmere {

namespace {

// How far `to` lies beyond `from` in the direction; a centre that is not past `from` by
// at least half a point is not that way at all (zones sharing a column are not "right"
// of each other because of a rounding).
double ahead(Point from, Point to, Direction direction) {
    switch (direction) {
    case Direction::left:
        return from.x - to.x;
    case Direction::right:
        return to.x - from.x;
    case Direction::up:
        return from.y - to.y;
    case Direction::down:
        return to.y - from.y;
    }
    return 0;
}

constexpr double minimumStep = 0.5;

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The zone of the layout on `visible` whose centre is nearest to `to`, among those that
// `accept`; none when there is none.
template <class Accept>
std::optional<ZoneOnScreen> nearest(const SnapLayout& layout, const Rect& visible,
                                    std::size_t screen, Point to, Accept accept) {
    std::optional<ZoneOnScreen> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t z = 0; z < layout.zones.size(); ++z) {
        const Rect frame = LayoutCatalog::frame(layout.zones[z], visible);
        if (!accept(frame.center()))
            continue;
        // Ties go to the zone that comes first, so the answer does not hang on rounding.
        if (const double d = distance(to, frame.center()); d < bestDistance) {
            bestDistance = d;
            best = ZoneOnScreen{screen, static_cast<int>(z), frame};
        }
    }
    return best;
}

} // namespace

std::optional<ZoneOnScreen> nextZone(const SnapLayout& layout, int from,
                                     const std::vector<Rect>& visibleFrames, std::size_t current,
                                     Direction direction) {
    if (from < 0 || static_cast<std::size_t>(from) >= layout.zones.size() ||
        current >= visibleFrames.size())
        return std::nullopt;
    const Point here =
        LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(from)], visibleFrames[current])
            .center();
    const auto onThisScreen = nearest(layout, visibleFrames[current], current, here, [&](Point c) {
        return ahead(here, c, direction) >= minimumStep;
    });
    if (onThisScreen)
        return onThisScreen;

    // The nearest screen that way, by the distance between the screens' centres.
    const Point screenCentre = visibleFrames[current].center();
    std::optional<std::size_t> next;
    double nextDistance = std::numeric_limits<double>::infinity();
    for (std::size_t s = 0; s < visibleFrames.size(); ++s) {
        const Point c = visibleFrames[s].center();
        if (s == current || ahead(screenCentre, c, direction) < minimumStep)
            continue;
        if (const double d = distance(screenCentre, c); d < nextDistance) {
            nextDistance = d;
            next = s;
        }
    }
    if (!next)
        return std::nullopt;
    return nearest(layout, visibleFrames[*next], *next, here, [](Point) { return true; });
}

} // namespace gridmere
