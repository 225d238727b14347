#pragma once

#include "core/Layout.hpp"
#include "platform/Geometry.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace gridmere {

// The four ways an arrow key moves a window.
enum class Direction { left, right, up, down };

// A zone of a layout on one of the screens: which screen (its index in the list given),
// which zone, and the zone's frame there (accessibility coordinates).
struct ZoneOnScreen {
    std::size_t screen = 0;
    int zone = 0;
    Rect frame;
    friend bool operator==(const ZoneOnScreen&, const ZoneOnScreen&) = default;
};

// Where an arrow takes a window that sits in zone `from` of `layout` on screen `current`,
// the screens given by their visible frames in accessibility coordinates: the zone of the
// layout on the same screen whose centre lies nearest in that direction; past the last
// zone that way, the layout's zone nearest to the window's zone on the nearest screen that
// way; none when nothing lies that way (or the zone or screen is not in the lists).
std::optional<ZoneOnScreen> nextZone(const SnapLayout& layout, int from,
                                     const std::vector<Rect>& visibleFrames, std::size_t current,
                                     Direction direction);

} // namespace gridmere
