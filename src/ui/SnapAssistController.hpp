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
    // Escape calls onEscape and is taken either way; other keys go on.
    bool keyDown(const KeyEvent& event) const override;
    void cancelOperation() const;

    std::function<void()> onEscape;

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
};

// Snap Assist: after a snap, one panel exactly over each zone still empty, listing the
// other windows; a pick hands the window and the zone's frame to `onPick` and closes that
// zone. It ends when every zone is filled, on Escape, on a click in another application
// or on the desktop, or when a zone's backdrop is clicked. Main thread only.
class SnapAssistController : public std::enable_shared_from_this<SnapAssistController> {
public:
    using OnPick = std::function<void(const ManagedWindow&, const Rect&)>;

    static constexpr std::uint64_t styleMask = panelstyle::nonactivatingPanel;
    static constexpr int level = windowlevel::floating;
    static constexpr std::uint64_t collectionBehavior = collectionbehavior::canJoinAllSpaces |
                                                        collectionbehavior::ignoresCycle |
                                                        collectionbehavior::fullScreenAuxiliary;
    static constexpr double fadeInDuration = 0.15;

    static std::shared_ptr<SnapAssistController> create(Platform& platform,
                                                        std::shared_ptr<WindowScanner> scanner);
    ~SnapAssistController();
    SnapAssistController(const SnapAssistController&) = delete;
    SnapAssistController& operator=(const SnapAssistController&) = delete;

    // Offers `candidates` for every zone of `layout` on `screen` except `filledZone`,
    // ending any Snap Assist already running first.
    void begin(const SnapLayout& layout, int filledZone, const Screen& screen,
               std::vector<ManagedWindow> candidates, OnPick onPick);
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

    Platform& platform_;
    std::shared_ptr<WindowScanner> scanner_;
    std::vector<ZoneEntry> entries_;
    Registration globalMouseMonitor_;
    Registration globalKeyMonitor_;
    OnPick onPick_;
    bool isActive_ = false;
};

} // namespace gridmere
