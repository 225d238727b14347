/*
 * Holds one Snap Assist zone's candidate windows and tells a single listener after each
 * assignment, plus the helpers its panels use for zones, grid columns and labels. Removals go
 * through setCandidates, so they are announced the same way.
 */
#include "ui/SnapAssistModel.hpp"

#include <algorithm>
#include <cmath>

namespace gridmere {

void SnapAssistZoneModel::setCandidates(std::vector<ManagedWindow> candidates) {
    candidates_ = std::move(candidates);
    if (onChange)
        onChange();
}

void SnapAssistZoneModel::removeWindow(std::uint32_t id) {
    // Filters a copy, so onChange fires even when no candidate matched.
    auto kept = candidates_;
    std::erase_if(kept, [id](const ManagedWindow& w) { return w.id == id; });
    setCandidates(std::move(kept));
}

namespace snapassist {

// A negative filledZone excludes nothing; 4 zones with filledZone 1 give 0, 2, 3.
std::vector<int> remainingZones(std::size_t zoneCount, int filledZone) {
    std::vector<int> zones;
    for (std::size_t z = 0; z < zoneCount; ++z)
        if (filledZone < 0 || static_cast<std::size_t>(filledZone) != z)
            zones.push_back(static_cast<int>(z));
    return zones;
}

std::size_t columnCount(double zoneWidth, std::size_t candidates) {
    const double fit = std::floor((zoneWidth - columnAllowance) / columnPitch);
    // A width that is not a number, or too narrow for one column, still gets one; the
    // comparison keeps the conversion below within range.
    if (!(fit >= 1))
        return 1;
    // Width 600 gives floor(576 / 190) = 3; with 2 candidates the result is 2, and 0 candidates
    // still yields 1.
    const double limit = static_cast<double>(std::max<std::size_t>(candidates, 1));
    return static_cast<std::size_t>(std::min(fit, limit));
}

std::string caption(const ManagedWindow& window) {
    return window.title.empty() ? window.appName : window.title;
}

std::string label(const ManagedWindow& window) {
    return window.title.empty() ? window.appName : window.appName + ", " + window.title;
}

std::string viewLabel(int zoneNumber) {
    return viewLabelPrefix + std::to_string(zoneNumber);
}

} // namespace snapassist
} // namespace gridmere
