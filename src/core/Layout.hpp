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
    // The same six as a screen taller than it is wide uses them: Halves, 60 / 40, Thirds
    // and Focus Columns turned into rows, Fill and Quarters as they are.
    static const std::vector<SnapLayout>& allTall();
    // The layout with that id, or null.
    static const SnapLayout* find(const std::string& id);
    // Whether the built-in layouts turn on a screen of this size: taller than wide.
    static bool isTall(Size screen) { return screen.height > screen.width; }
    // `layout` as it is used on a screen of `screen`'s size: a built-in layout in the
    // screen's orientation; any other layout (the user's own) as written. Applying it to a
    // layout it has already turned, for the same screen or another, gives that screen's
    // form, so a layout may pass through it more than once.
    static SnapLayout onScreen(const SnapLayout& layout, Size screen);

    // The frame a zone occupies inside `outer`, snapped to whole points. Each edge is
    // rounded on its own (halves away from zero) and sizes are differences of rounded
    // edges, so zones that share an edge in unit space share it exactly in points.
    static Rect frame(const NormalizedRect& zone, const Rect& outer);
    // The same frame with `gap` points of space (a whole number, 0 to 64) around the
    // window: an edge on `outer`'s edge moves in by `gap`, an edge inside `outer` by half
    // of it (the odd point on its right or lower side), so neighbours end exactly `gap`
    // apart. An axis the gap would leave without room keeps the zone's edges.
    static Rect frame(const NormalizedRect& zone, const Rect& outer, int gap);

private:
    static NormalizedRect col(double x, double w) { return {x, 0, w, 1}; }
    static NormalizedRect row(double y, double h) { return {0, y, 1, h}; }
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
