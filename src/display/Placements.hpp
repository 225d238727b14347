#pragma once

#include "core/DisplayProfile.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gridmere {

// The pure rules by which a profile's placements are kept and handed out; no port is
// asked anything here.

// The key under which a profile keeps one placement: application, title and display, with
// canonically equivalent spellings of the title giving one key.
std::string placementKey(const SavedPlacement& p);

// The stored placements with the fresh ones merged in: a fresh placement replaces the
// stored one with its key and goes to the end, so the result holds the newest placement of
// each key, the ones not seen this time first in their old order, and at most `limit` of
// them, the oldest dropped.
std::vector<SavedPlacement> mergePlacements(std::vector<SavedPlacement> stored,
                                            std::vector<SavedPlacement> fresh, std::size_t limit);

// A window asking for a placement: its application's bundle identifier and its title.
struct PlacementSeeker {
    std::string bundleID;
    std::string title;
};

// Which placement each window takes (an index into `placements`), or none. Each window
// takes at most one placement and each placement serves at most one window. A window takes
// its own placement (same application and title, canonically compared) first; only the
// windows left over then take the leftover placements of their application. Both passes go
// through the windows in their order and hand out the oldest fitting placement first.
std::vector<std::optional<std::size_t>>
assignPlacements(const std::vector<PlacementSeeker>& windows,
                 const std::vector<SavedPlacement>& placements);

} // namespace gridmere
