#pragma once

#include "core/Layout.hpp"
#include "core/ManagedWindow.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"
#include "ui/FloatingPanel.hpp"
#include "ui/SnapAssistModel.hpp"
#include "ui/SnapAssistView.hpp"
#include "ui/WindowScanner.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gridmere {

// The panel over one open zone: it may become the key window (to hear Escape without the
// application being activated) but never the main one.
class SnapAssistPanel final : public FloatingPanel<SnapAssistPanel> {
public:
    bool canBecomeKey() const override { return true; }
    bool canBecomeMain() const override { return false; }
    // Escape calls onEscape and Tab onNextZone, each taken either way; other keys go on.
    bool keyDown(const KeyEvent& event) const override;
    void cancelOperation() const;

    std::function<void()> onEscape;
    std::function<void()> onNextZone;

private:
    friend class FloatingPanel<SnapAssistPanel>;
    SnapAssistPanel() = default;
};

// What an open Snap Assist zone shows now.
struct SnapAssistZoneState {
    int zoneIndex = 0;
    Rect frameAX;
    std::vector<ManagedWindow> candidates;
    std::vector<SnapAssistTileState> tiles; // the candidates' tiles, in their order
    bool key = false;                       // its panel is the key window
    double alpha = 0;                       // how far its panel has faded in
    double scrolled = 0;                    // how far its tiles are scrolled, in points
    std::optional<std::uint32_t> litTile;   // the window whose tile the keyboard has lit
};

// Snap Assist: after a snap, one panel exactly over each zone still empty, listing the
// other windows; a pick hands the window and the zone's frame to `onPick` and closes that
// zone. It ends when every zone is filled, on Escape, on a click in another application
// or on the desktop, or when a zone's backdrop is clicked.
//
// It also follows the desktop under it, since its zones are only right for the screen and
// the windows as they were when it began: it ends when the display its zones are on
// changes (or goes) and when the window that filled the first zone leaves the screen, and
// a candidate that leaves the screen leaves every zone. The displays are heard through the
// system's reconfiguration callback and the screen-parameters notification; the windows
// are looked at on the window list (no accessibility calls) every `recheckInterval` and
// before each pick. Nothing is watched while Snap Assist is not up. Main thread only.
class SnapAssistController : public std::enable_shared_from_this<SnapAssistController> {
public:
    using OnPick = std::function<void(const ManagedWindow&, const Rect&)>;

    static constexpr std::uint64_t styleMask = panelstyle::nonactivatingPanel;
    static constexpr int level = windowlevel::floating;
    static constexpr std::uint64_t collectionBehavior = collectionbehavior::canJoinAllSpaces |
                                                        collectionbehavior::ignoresCycle |
                                                        collectionbehavior::fullScreenAuxiliary;
    static constexpr double fadeInDuration = 0.15;
    // How often, while Snap Assist is up, the window list is read to drop candidates that
    // closed and to notice the snapped window going. Picks check at once; this only keeps
    // what the panels show from going stale for long.
    static constexpr double recheckInterval = 0.5;

    static std::shared_ptr<SnapAssistController> create(Platform& platform,
                                                        std::shared_ptr<WindowScanner> scanner);
    ~SnapAssistController();
    SnapAssistController(const SnapAssistController&) = delete;
    SnapAssistController& operator=(const SnapAssistController&) = delete;

    // Offers `candidates` for every zone of `layout` on `screen` except `filledZone`,
    // ending any Snap Assist already running first. `snappedWindow` is the number of the
    // window that filled `filledZone`, when known: Snap Assist ends once it leaves the
    // screen (closed, minimized, its application gone). Each zone is the frame a window
    // snapped into it gets, with `gap` points around it (LayoutCatalog::frame).
    void begin(const SnapLayout& layout, int filledZone, const Screen& screen,
               std::vector<ManagedWindow> candidates, OnPick onPick,
               std::optional<std::uint32_t> snappedWindow = std::nullopt, int gap = 0);
    void end();
    bool isActive() const { return isActive_; }

    // The open zones, in ascending order.
    std::vector<SnapAssistZoneState> zones() const;

private:
    struct ZoneEntry {
        int zoneIndex = 0;
        Rect frameAX;
        std::shared_ptr<SnapAssistPanel> panel;
        std::shared_ptr<SnapAssistZoneModel> model;
        std::shared_ptr<SnapAssistView> view;
    };

    SnapAssistController(Platform& platform, std::shared_ptr<WindowScanner> scanner)
        : platform_(platform), scanner_(std::move(scanner)) {}
    void close(ZoneEntry& entry);
    void picked(const ManagedWindow& window, int zone);
    // Gives the keyboard to the open zone at `index` of the entries: its panel becomes the
    // key window and its first tile is lit; the other zones show no cursor.
    void focusZone(std::size_t index);
    // Tab: the keyboard goes on to the next open zone, after the last back to the first.
    void nextZone();
    // Starts listening for display changes and rechecking the windows.
    void watchDesktop();
    // The displays changed (`display`: the one a reconfiguration callback reported).
    void displaysChanged(std::optional<DisplayID> display);
    // Whether the screen Snap Assist began on is still there with the same visible frame.
    bool screenUnchanged() const;
    // Drops the candidates that left the screen, and ends Snap Assist when its screen
    // changed or its snapped window left. Whether Snap Assist is still up.
    bool followDesktop();

    Platform& platform_;
    std::shared_ptr<WindowScanner> scanner_;
    std::vector<ZoneEntry> entries_;
    Registration globalMouseMonitor_;
    Registration globalKeyMonitor_;
    OnPick onPick_;
    bool isActive_ = false;

    // The screen the zones were laid out on: its display (when its screen says which) and
    // its visible frame in accessibility coordinates then.
    std::optional<DisplayID> display_;
    Rect visibleFrameAX_;
    std::optional<std::uint32_t> snappedWindow_;
    Registration reconfiguration_;
    Registration screenObserver_;
    Registration recheckTimer_;
};

} // namespace gridmere
