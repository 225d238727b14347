#pragma once

#include "platform/Geometry.hpp"
#include "platform/Hash.hpp"

#include <string>
#include <vector>

namespace gridmere {

// A rectangle in unit coordinates of an outer rectangle; y is measured from the outer
// top edge. No range is enforced: values outside [0, 1] reach outside the outer rectangle.
struct NormalizedRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    friend bool operator==(const NormalizedRect&, const NormalizedRect&) = default;
};

// One named layout; zones are addressed by their 0-based index.
struct SnapLayout {
    std::string id;
    std::string name;
    std::vector<NormalizedRect> zones;
    friend bool operator==(const SnapLayout&, const SnapLayout&) = default;
};

class LayoutCatalog {
public:
    // The six built-in layouts, in the order the popover shows them.
    static const std::vector<SnapLayout>& all();
    // The layout with that id, or null.
    static const SnapLayout* find(const std::string& id);

    // The frame a zone occupies inside `outer`, snapped to whole points. Each edge is
    // rounded on its own (halves away from zero) and sizes are differences of rounded
    // edges, so zones that share an edge in unit space share it exactly in points.
    static Rect frame(const NormalizedRect& zone, const Rect& outer);

private:
    static NormalizedRect col(double x, double w) { return {x, 0, w, 1}; }
};

} // namespace gridmere

template <> struct std::hash<gridmere::NormalizedRect> {
    std::size_t operator()(const gridmere::NormalizedRect& n) const {
        return gridmere::hashAll(n.x, n.y, n.w, n.h);
    }
};
template <> struct std::hash<gridmere::SnapLayout> {
    std::size_t operator()(const gridmere::SnapLayout& l) const {
        std::size_t seed = gridmere::hashAll(l.id, l.name);
        for (const auto& z : l.zones)
            gridmere::hashCombine(seed, std::hash<gridmere::NormalizedRect>{}(z));
        return seed;
    }
};
