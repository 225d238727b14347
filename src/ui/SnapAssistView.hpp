#pragma once

#include "core/ManagedWindow.hpp"
#include "platform/Platform.hpp"
#include "platform/View.hpp"
#include "ui/ChildViews.hpp"
#include "ui/SnapAssistModel.hpp"
#include "ui/WindowScanner.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace gridmere {

// One candidate window in a Snap Assist zone: a preview box with the window's thumbnail
// (or its application's icon) over its caption. A click picks the window. Its thumbnail
// is loaded when the tile is shown and dropped when it is hidden. Main thread only.
class SnapAssistTile final : public View, public std::enable_shared_from_this<SnapAssistTile> {
public:
    // Height of the caption's line.
    static constexpr double captionHeight = 16;
    // The tile's height: the preview, the gap and the caption inside the inset.
    static constexpr double height = 2 * snapassist::tileInset + snapassist::previewHeight +
                                     snapassist::tileStackSpacing + captionHeight;

    static std::shared_ptr<SnapAssistTile> create(Platform& platform,
                                                  std::shared_ptr<WindowScanner> scanner,
                                                  ManagedWindow window,
                                                  std::function<void()> onTap);

    const ManagedWindow& window() const { return window_; }
    // The window changed identity: the thumbnail is loaded again.
    void setWindow(ManagedWindow window);
    // The tile came into view (its thumbnail starts loading) or left it (it is dropped).
    void show();
    void hide();

    const ImageRef& image() const { return image_; }
    bool hovering() const { return hovering_; }
    // The application's icon, else the system's generic one.
    ImageRef appIcon() const;

    Size fittingSize() override { return {frame().absWidth(), height}; }
    void draw(Canvas& canvas) override;
    void mouseEntered(const MouseEvent& event) override;
    void mouseExited(const MouseEvent& event) override;
    void mouseDown(const MouseEvent& event) override;
    AccessibilityDescription accessibility() override;
    bool performAccessibilityAction(std::string_view name) override;

private:
    SnapAssistTile(Platform& platform, std::shared_ptr<WindowScanner> scanner, ManagedWindow window,
                   std::function<void()> onTap);
    void load();

    Platform& platform_;
    std::shared_ptr<WindowScanner> scanner_;
    ManagedWindow window_;
    std::function<void()> onTap_;
    ImageRef image_;
    bool hovering_ = false;
    bool shown_ = false;
    // Each load is numbered, so a thumbnail that arrives after the tile was hidden, or
    // after a newer load began, is not taken.
    std::uint64_t generation_ = 0;
};

// The content of one Snap Assist zone's panel: the zone dimmed, with the candidate
// windows as a grid of tiles, or "No other windows". A click on a tile picks its window;
// a click anywhere else cancels Snap Assist. Main thread only.
class SnapAssistView final : public View, public std::enable_shared_from_this<SnapAssistView> {
public:
    using OnPick = std::function<void(const ManagedWindow&)>;

    static std::shared_ptr<SnapAssistView> create(Platform& platform,
                                                  std::shared_ptr<WindowScanner> scanner,
                                                  std::shared_ptr<SnapAssistZoneModel> model,
                                                  int zoneNumber, OnPick onPick,
                                                  std::function<void()> onCancel);
    ~SnapAssistView() override;

    int zoneNumber() const { return zoneNumber_; }
    const std::vector<std::shared_ptr<SnapAssistTile>>& tiles() const { return tiles_; }
    // The tiles came into view with the panel, or left it.
    void show();
    void hide();
    // The grid's height with its insets, and how far it is scrolled (0 when it fits).
    double contentHeight() const;
    double scrollOffset() const { return scrollOffset_; }
    void scrollBy(double dy);
    // Where each tile sits in the view now (scrolling applied), in the model's order.
    std::vector<Rect> tileFrames() const;

    Size fittingSize() override { return frame().size(); }
    void draw(Canvas& canvas) override;
    void mouseEntered(const MouseEvent& event) override { mouseMoved(event); }
    void mouseMoved(const MouseEvent& event) override {
        layoutTiles();
        children_.mouseMoved(event);
    }
    void mouseExited(const MouseEvent& event) override { children_.mouseExited(event); }
    void mouseDown(const MouseEvent& event) override;
    // The wheel or a swipe scrolls the grid when it is taller than the zone.
    void scrollWheel(const ScrollEvent& event) override;
    bool acceptsFirstMouse(const MouseEvent& /*event*/) override { return true; }
    AccessibilityDescription accessibility() override;

private:
    SnapAssistView(Platform& platform, std::shared_ptr<WindowScanner> scanner,
                   std::shared_ptr<SnapAssistZoneModel> model, int zoneNumber, OnPick onPick,
                   std::function<void()> onCancel);
    // Matches the tiles to the model's candidates: a window keeps its tile (and thumbnail),
    // a new one gets a tile, a gone one's tile is hidden.
    void rebuild();
    void layoutTiles();

    Platform& platform_;
    std::shared_ptr<WindowScanner> scanner_;
    std::shared_ptr<SnapAssistZoneModel> model_;
    int zoneNumber_;
    OnPick onPick_;
    std::function<void()> onCancel_;
    std::vector<std::shared_ptr<SnapAssistTile>> tiles_;
    ChildViews children_;
    double scrollOffset_ = 0;
    bool shown_ = false;
};

} // namespace gridmere
