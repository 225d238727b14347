#pragma once

#include "platform/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// Where a window dragged by its title bar would go if it were let go now: the top edge of a
// screen calls up the layout bar, a free left or right edge offers that half of the screen,
// a corner the quarter.
enum class DragTarget {
    none,
    layoutBar,
    leftHalf,
    rightHalf,
    topLeftQuarter,
    topRightQuarter,
    bottomLeftQuarter,
    bottomRightQuarter,
};

// A screen as a drag meets it, in accessibility coordinates.
struct DragScreen {
    Rect frame;
    Rect visibleFrame;
    friend bool operator==(const DragScreen&, const DragScreen&) = default;
};

// A zone of one of the built-in layouts, by the layout's id.
struct LayoutZone {
    std::string layout;
    int zone = 0;
    friend bool operator==(const LayoutZone&, const LayoutZone&) = default;
};

class DragTargets {
public:
    // How close to an edge the pointer must come to touch it. The pointer stops at a
    // screen's edge where no other display lies beyond it, so this is a matter of a point
    // or two of a hand that does not quite reach it.
    static constexpr double edgeReach = 2;
    // How far from the top or bottom a pointer at a side edge (or from a side a pointer at
    // the top or bottom edge) is in the corner.
    static constexpr double cornerReach = 20;

    // The target of a pointer at `p` on `screen`. `others` are the frames of every other
    // screen: an edge another display adjoins at the pointer's height (or, for the bottom
    // edge, across from it) lets the pointer through and is no target. The top edge is the
    // visible frame's, so the menu bar counts as touching it. Corners come before sides,
    // sides before the layout bar; the bottom edge alone is no target.
    static DragTarget at(Point p, const DragScreen& screen, const std::vector<Rect>& others);

    // The half or quarter a target snaps into: a zone of Halves or Quarters; none for the
    // layout bar and no target.
    static std::optional<LayoutZone> zone(DragTarget target);
};

} // namespace gridmere
