#include "core/Layout.hpp"

#include <cmath>
#include <utility>

namespace gridmere {

const std::vector<SnapLayout>& LayoutCatalog::all() {
    // A function-local static: built once, safe against concurrent first use.
    static const std::vector<SnapLayout> layouts = [] {
        const double third = 1.0 / 3.0;
        const double twoThirds = 2.0 / 3.0;
        return std::vector<SnapLayout>{
            {"fill", "Fill", {{0, 0, 1, 1}}},
            {"halves", "Halves", {col(0, 0.5), col(0.5, 0.5)}},
            {"split6040", "60 / 40", {col(0, 0.6), col(0.6, 0.4)}},
            {"thirds", "Thirds", {col(0, third), col(third, third), col(twoThirds, third)}},
            {"quarters",
             "Quarters",
             {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
            {"columns", "Focus Columns", {col(0, 0.25), col(0.25, 0.5), col(0.75, 0.25)}},
        };
    }();
    return layouts;
}

const std::vector<SnapLayout>& LayoutCatalog::allTall() {
    // The zones of each turned layout keep their order top to bottom, as the columns they
    // stand for go left to right, so zone k is the same part of the layout either way.
    static const std::vector<SnapLayout> layouts = [] {
        const double third = 1.0 / 3.0;
        const double twoThirds = 2.0 / 3.0;
        const auto& wide = all();
        return std::vector<SnapLayout>{
            wide[0],
            {"halves", "Halves", {row(0, 0.5), row(0.5, 0.5)}},
            {"split6040", "60 / 40", {row(0, 0.6), row(0.6, 0.4)}},
            {"thirds", "Thirds", {row(0, third), row(third, third), row(twoThirds, third)}},
            wide[4],
            {"columns", "Focus Columns", {row(0, 0.25), row(0.25, 0.5), row(0.75, 0.25)}},
        };
    }();
    return layouts;
}

const SnapLayout* LayoutCatalog::find(const std::string& id) {
    for (const auto& layout : all())
        if (layout.id == id)
            return &layout;
    return nullptr;
}

SnapLayout LayoutCatalog::onScreen(const SnapLayout& layout, Size screen) {
    // Only the catalog's own layouts turn, in either of their forms; a layout that merely
    // shares an id with one keeps its zones.
    const auto& wide = all();
    const auto& tall = allTall();
    for (std::size_t i = 0; i < wide.size(); ++i)
        if (layout == wide[i] || layout == tall[i])
            return isTall(screen) ? tall[i] : wide[i];
    return layout;
}

Rect LayoutCatalog::frame(const NormalizedRect& z, const Rect& r) {
    // std::round rounds halves away from zero, as the zone rule wants.
    const double left = std::round(r.minX() + z.x * r.absWidth());
    const double right = std::round(r.minX() + (z.x + z.w) * r.absWidth());
    const double top = std::round(r.minY() + z.y * r.absHeight());
    const double bottom = std::round(r.minY() + (z.y + z.h) * r.absHeight());
    return {left, top, right - left, bottom - top};
}

Rect LayoutCatalog::frame(const NormalizedRect& z, const Rect& r, int gap) {
    const Rect zone = frame(z, r);
    if (gap <= 0)
        return zone;
    // Neighbours share a rounded edge; each moves off it by its own half, so the two
    // halves always add up to the whole gap, odd or even.
    const double before = gap - gap / 2; // a left or top edge inside the frame
    const double after = gap / 2;        // a right or bottom edge inside the frame
    const auto inset = [&](double low, double high, double outerLow, double outerHigh) {
        const double newLow = low + (low == outerLow ? gap : before);
        const double newHigh = high - (high == outerHigh ? gap : after);
        return newHigh > newLow ? std::pair{newLow, newHigh} : std::pair{low, high};
    };
    const Rect whole = frame({0, 0, 1, 1}, r);
    const auto [left, right] = inset(zone.minX(), zone.maxX(), whole.minX(), whole.maxX());
    const auto [top, bottom] = inset(zone.minY(), zone.maxY(), whole.minY(), whole.maxY());
    return {left, top, right - left, bottom - top};
}

} // namespace gridmere
