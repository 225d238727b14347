#pragma once

#include "core/ManagedWindow.hpp"
#include "platform/Geometry.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace gridmere {

// One open Snap Assist zone's candidate windows. The controller empties it when the zone
// closes and removes picked windows from it; the zone's view redraws on every change.
// Main thread only.
class SnapAssistZoneModel {
public:
    explicit SnapAssistZoneModel(std::vector<ManagedWindow> candidates)
        : candidates_(std::move(candidates)) {}

    const std::vector<ManagedWindow>& candidates() const { return candidates_; }
    // Every assignment is announced, changed or not.
    void setCandidates(std::vector<ManagedWindow> candidates);
    // Removes every candidate with this window id, keeping the others in their order.
    void removeWindow(std::uint32_t id);

    // Told after each change (the zone's view). Empty: nobody listens.
    std::function<void()> onChange;

private:
    std::vector<ManagedWindow> candidates_;
};

// The numbers and rules Snap Assist's panels are laid out by.
namespace snapassist {

inline constexpr double backdropOpacity = 0.45;
inline constexpr double gridSpacing = 14;     // between columns and between rows
inline constexpr double gridInset = 18;       // around the grid
inline constexpr double columnAllowance = 24; // taken off the zone's width
inline constexpr double columnPitch = 190;    // zone width per column
inline constexpr double minimumColumnWidth = 10;

inline constexpr double tileInset = 8;
inline constexpr double tileStackSpacing = 6;
inline constexpr double tileCornerRadius = 12;
inline constexpr double tileFillOpacity = 0.12;
inline constexpr double tileHoverFillOpacity = 0.28;
inline constexpr double tileHoverBorderWidth = 2;
inline constexpr double previewHeight = 110;
inline constexpr double previewCornerRadius = 8;
inline constexpr double previewGrey = 0.15; // white level of the preview box
inline constexpr double thumbnailInset = 2;
inline constexpr double iconSide = 48;
inline constexpr Size thumbnailMaxSize{220, 140};

inline constexpr const char* emptyText = "No other windows";
inline constexpr const char* viewLabelPrefix = "Snap Assist, choose a window for zone ";
inline constexpr const char* tileHint = "Snap this window into the zone";

// The zones Snap Assist offers after a snap into `filledZone` of a layout with
// `zoneCount` zones: every other index, ascending (all of them when `filledZone` is out
// of range).
std::vector<int> remainingZones(std::size_t zoneCount, int filledZone);

// Columns of a zone's grid: max(1, min(candidates, integer part of (width − 24) / 190)).
std::size_t columnCount(double zoneWidth, std::size_t candidates);

// The tile's caption: the title, or the application's name when the title is empty.
std::string caption(const ManagedWindow& window);
// The tile's accessibility label: the application's name, then ", " and the title when
// there is one.
std::string label(const ManagedWindow& window);
// The zone view's accessibility label for 1-based zone number `zoneNumber`.
std::string viewLabel(int zoneNumber);

} // namespace snapassist
} // namespace gridmere
