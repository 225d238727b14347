#pragma once

#include "core/Layout.hpp"
#include "platform/Hash.hpp"

#include <string>
#include <vector>

namespace gridmere {

// One window's saved place, relative to its display's visible frame.
struct SavedPlacement {
    std::string bundleID;
    std::string windowTitle;
    std::string displayUUID;
    NormalizedRect normalized;
    friend bool operator==(const SavedPlacement&, const SavedPlacement&) = default;
};

// The saved layout of one display setup, keyed by the setup's signature id.
struct DisplayProfile {
    std::string id;
    std::string name;
    std::vector<SavedPlacement> placements; // oldest first
    friend bool operator==(const DisplayProfile&, const DisplayProfile&) = default;
};

} // namespace gridmere

template <> struct std::hash<gridmere::SavedPlacement> {
    std::size_t operator()(const gridmere::SavedPlacement& p) const {
        return gridmere::hashAll(p.bundleID, p.windowTitle, p.displayUUID, p.normalized);
    }
};
template <> struct std::hash<gridmere::DisplayProfile> {
    std::size_t operator()(const gridmere::DisplayProfile& p) const {
        std::size_t seed = gridmere::hashAll(p.id, p.name);
        for (const auto& placement : p.placements)
            gridmere::hashCombine(seed, std::hash<gridmere::SavedPlacement>{}(placement));
        return seed;
    }
};
