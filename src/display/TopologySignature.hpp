#pragma once

#include "platform/Displays.hpp"
#include "platform/Geometry.hpp"
#include "platform/Hash.hpp"
#include "platform/Platform.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere {

// One active display as it takes part in a display setup.
struct DisplayInfo {
    std::string uuid; // 36 upper-case hex characters with hyphens, as the system writes it
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool isBuiltIn = false;
    Size pixelSize;
    Point position; // origin of the display's bounds, global display coordinates
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// The identity of a display setup: which displays are attached and how they are arranged
// from left to right. The id depends only on each display's UUID, vendor, model and
// serial and on the arrangement order, so the same setup gets the same id on every
// attach, whatever the run-time display ids, resolutions or exact coordinates.
struct TopologySignature {
    std::string id;                    // 16 lower-case hex characters
    std::vector<DisplayInfo> displays; // arrangement order: x, then y, then uuid

    // The setup without displays.
    TopologySignature();
    // Accepts the displays in any order; touches nothing outside its argument.
    explicit TopologySignature(std::vector<DisplayInfo> displays);

    // The setup as the system reports it now. Main thread only.
    static TopologySignature current(Displays& displays, Screens& screens);
    static TopologySignature current(Platform& platform) {
        return current(platform.displays, platform.screens);
    }

    // The text the id is the digest of: one token per display, in uuid order,
    // "uuid|vendor|model|serial|rank", joined by ";". The order of `displays` matters
    // only between displays that share a uuid.
    static std::string canonicalString(const std::vector<DisplayInfo>& displays);
    // The first 8 bytes of SHA-256 of the text, as 16 lower-case hex digits.
    static std::string idOf(std::string_view canonical);

    friend bool operator==(const TopologySignature&, const TopologySignature&) = default;
};

} // namespace gridmere

template <> struct std::hash<gridmere::DisplayInfo> {
    std::size_t operator()(const gridmere::DisplayInfo& d) const {
        return gridmere::hashAll(d.uuid, d.vendor, d.model, d.serial, d.isBuiltIn, d.pixelSize,
                                 d.position);
    }
};
template <> struct std::hash<gridmere::TopologySignature> {
    std::size_t operator()(const gridmere::TopologySignature& s) const {
        std::size_t seed = std::hash<std::string>{}(s.id);
        for (const auto& display : s.displays)
            gridmere::hashCombine(seed, std::hash<gridmere::DisplayInfo>{}(display));
        return seed;
    }
};
