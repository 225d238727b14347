#pragma once

#include "platform/Geometry.hpp"
#include "platform/Hash.hpp"

#include <cstdint>
#include <string>

namespace gridmere {

// How tall a standard window's title bar is, in points: the band at its top that a drag
// moves it by and that the system keeps within reach.
inline constexpr double titleBarHeight = 28;

// One on-screen window of another application, as window enumeration found it.
struct ManagedWindow {
    std::uint32_t id = 0; // window number from the system window list
    std::int32_t pid = 0;
    std::string appName;
    std::string title;
    Rect frame; // accessibility coordinates
    friend bool operator==(const ManagedWindow&, const ManagedWindow&) = default;
};

} // namespace gridmere

template <> struct std::hash<gridmere::ManagedWindow> {
    std::size_t operator()(const gridmere::ManagedWindow& w) const {
        return gridmere::hashAll(w.id, w.pid, w.appName, w.title, w.frame);
    }
};
