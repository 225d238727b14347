#pragma once

#include "core/ManagedWindow.hpp"
#include "platform/Platform.hpp"
#include "platform/View.hpp"
#include "ui/ChildViews.hpp"
#include "ui/SnapAssistModel.hpp"
#include "ui/WindowScanner.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gridmere {

// One candidate's tile in a zone's view, as it is now.
struct SnapAssistTileState {
    std::uint32_t window = 0; // the candidate's window id
    // In the view, from its top-left corner (y down), scrolling applied; it may lie outside
    // the view when the grid is scrolled away from it.
    Rect frame;
    bool thumbnail = false; // shows the window's thumbnail, not its application's icon
    friend bool operator==(const SnapAssistTileState&, const SnapAssistTileState&) = default;
};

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
    // Lit by the keyboard: drawn as a hovered tile.
    bool lit() const { return lit_; }
    void setLit(bool lit) { lit_ = lit; }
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
    bool lit_ = false;
    bool shown_ = false;
    // Each load is numbered, so a thumbnail that arrives after the tile was hidden, or
    // after a newer load began, is not taken.
    std::uint64_t generation_ = 0;
};

// The content of one Snap Assist zone's panel: the zone dimmed, with the candidate
// windows as a grid of tiles, or "No other windows". A click on a tile picks its window;
// a click anywhere else cancels Snap Assist. Main thread only.
//
// The grid is lazy, as a scrolling grid of a real view layer is: a tile is made when it
// first comes into the zone's view, and only the tiles in view are shown (load their
// thumbnails). With thousands of candidates, opening Snap Assist thus captures the dozen
// or two windows a person can see, not every window on the desktop.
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
    // The tiles made so far, in the model's order: every tile that has been in view, and
    // every one once accessibility has asked for the view's children.
    std::vector<std::shared_ptr<SnapAssistTile>> tiles() const;
    // The tiles inside the zone's view now, as last laid out.
    const std::vector<std::shared_ptr<SnapAssistTile>>& tilesInView() const { return inView_; }
    // The panel came on screen (the tiles in view load their thumbnails), or left it.
    void show();
    void hide();
    // The grid's height with its insets, and how far it is scrolled (0 when it fits).
    double contentHeight() const;
    double scrollOffset() const { return scrollOffset_; }
    void scrollBy(double dy);
    // Where the tile of the candidate window `id` sits in the view now (scrolling
    // applied); none when the window is not a candidate.
    std::optional<Rect> tileFrame(std::uint32_t id) const;
    // Every candidate's tile, in the model's order.
    std::vector<SnapAssistTileState> tileStates() const;

    // The keyboard's cursor: the candidate (by its place in the model's order) whose tile
    // is lit, scrolled into view; none for no cursor. Kept on a candidate that stays.
    void setLitIndex(std::optional<std::size_t> index);
    std::optional<std::size_t> litIndex() const { return litIndex_; }
    // The window whose tile is lit.
    std::optional<std::uint32_t> litWindow() const;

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
    // The arrows move the lit tile in the grid, Return picks its window.
    bool keyDown(const KeyEvent& event) override;
    AccessibilityDescription accessibility() override;

private:
    SnapAssistView(Platform& platform, std::shared_ptr<WindowScanner> scanner,
                   std::shared_ptr<SnapAssistZoneModel> model, int zoneNumber, OnPick onPick,
                   std::function<void()> onCancel);
    // The grid's geometry for the view's current size and scroll position.
    struct Grid {
        std::size_t columns = 1;
        double columnWidth = 0;
        double left = 0; // the first column's left edge
        double top = 0;  // the first row's top edge, scrolling applied
    };
    Grid grid() const;
    Rect frameAt(const Grid& grid, std::size_t index) const;
    // How many candidates have a tile's slot.
    std::size_t slotCount() const;
    // The candidates whose tiles are at least partly inside the view: [first, last).
    std::pair<std::size_t, std::size_t> rangeInView(const Grid& grid) const;

    // Matches the made tiles to the model's candidates: a window keeps its tile (and
    // thumbnail), a gone one's tile is hidden. New candidates get a tile when in view.
    void rebuild();
    // The tile of candidate `index`, made now if it has not been yet.
    const std::shared_ptr<SnapAssistTile>& tileAt(std::size_t index);
    // Places the tiles in view, makes and shows the ones that came into view, and hides
    // (drops the thumbnails of) the ones that left it.
    void layoutTiles();

    Platform& platform_;
    std::shared_ptr<WindowScanner> scanner_;
    std::shared_ptr<SnapAssistZoneModel> model_;
    int zoneNumber_;
    OnPick onPick_;
    std::function<void()> onCancel_;
    // One slot per candidate, in the model's order; empty until the tile is first needed.
    std::vector<std::shared_ptr<SnapAssistTile>> tiles_;
    std::vector<std::shared_ptr<SnapAssistTile>> inView_;
    // The tiles in view, at their frames: what is drawn and what hears the mouse.
    ChildViews children_;
    double scrollOffset_ = 0;
    bool shown_ = false;
    std::optional<std::size_t> litIndex_;
};

} // namespace gridmere
