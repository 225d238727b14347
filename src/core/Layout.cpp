#include "core/Layout.hpp"

#include <cmath>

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

const SnapLayout* LayoutCatalog::find(const std::string& id) {
    for (const auto& layout : all())
        if (layout.id == id)
            return &layout;
    return nullptr;
}

Rect LayoutCatalog::frame(const NormalizedRect& z, const Rect& r) {
    // std::round rounds halves away from zero, as the zone rule wants.
    const double left = std::round(r.minX() + z.x * r.absWidth());
    const double right = std::round(r.minX() + (z.x + z.w) * r.absWidth());
    const double top = std::round(r.minY() + z.y * r.absHeight());
    const double bottom = std::round(r.minY() + (z.y + z.h) * r.absHeight());
    return {left, top, right - left, bottom - top};
}

} // namespace gridmere
