#pragma once

#include "core/Layout.hpp"
#include "platform/Platform.hpp"
#include "ui/FloatingPanel.hpp"
#include "ui/LayoutGridView.hpp"
#include "ui/LayoutPopoverController.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace gridmere {

// What the layout bar on screen shows now.
struct LayoutBarState {
    Rect frameCocoa;
    double alpha = 0; // how far it has faded in
    // The layout (its id) and zone lit under the pointer, if any.
    std::optional<LayoutGridView::HoveredZone> lit;
};

// The layout bar: the popover's grid of layouts, dropped in at the top of a screen while a
// window is dragged there, so the window can be let go over a zone. The drag belongs to
// the application whose window it is, so the bar never takes the mouse: whoever follows the
// drag tells the bar where the pointer is, and the bar lights the zone under it. Main
// thread only.
class LayoutBarController : public std::enable_shared_from_this<LayoutBarController> {
public:
    // The bar's top edge below the top of the screen's visible frame.
    static constexpr double topInset = 8;
    // It fades in while moving down into place from this far up.
    static constexpr double dropDistance = 12;
    static constexpr double fadeInDuration = 0.15;
    static constexpr double fadeOutDuration = 0.12;
    // Above the dragged window and the other applications' windows, and in every Space
    // and over full-screen windows, as the popover is.
    static constexpr int level = LayoutPopoverController::level;
    static constexpr std::uint64_t collectionBehavior = LayoutPopoverController::collectionBehavior;

    static std::shared_ptr<LayoutBarController> create(Platform& platform);
    LayoutBarController(const LayoutBarController&) = delete;
    LayoutBarController& operator=(const LayoutBarController&) = delete;

    // Drops the bar with `layouts` in at the top of the screen whose visible frame (Cocoa
    // coordinates) is given, centred on it; a bar already shown goes at once.
    void show(const Rect& visibleFrameCocoa, std::vector<SnapLayout> layouts);
    // Fades the bar out.
    void hide();

    // Lights the zone under the pointer (Cocoa coordinates), or none once it is off every
    // zone, and answers which it is.
    std::optional<LayoutGridView::HoveredZone> track(Point pointerCocoa);

    // The bar the controller holds on screen, if any (a fading one is no longer its).
    std::optional<LayoutBarState> state() const;
    std::optional<Rect> frameCocoa() const;

private:
    explicit LayoutBarController(Platform& platform) : platform_(platform) {}

    void hide(bool animated);

    Platform& platform_;
    std::shared_ptr<PassivePanel> panel_;
    std::shared_ptr<LayoutGridView> grid_; // the content of panel_
};

} // namespace gridmere
