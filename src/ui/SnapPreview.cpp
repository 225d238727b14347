/*
 * Shows a translucent, accent-coloured rounded tile in a click-through, non-activating floating
 * panel. The first show builds the panel and fades it in from zero alpha. Later shows only reframe
 * the panel and install a fresh view. hide hands the panel to fadeOutAndClose, so the next show
 * builds a new one.
 */
#include "ui/SnapPreview.hpp"

namespace gridmere {

void SnapPreviewView::draw(Canvas& canvas) {
    const RoundedRect shape{bounds(), cornerRadius, CornerStyle::continuous};
    canvas.fill(shape, Color::accent(fillOpacity));
    canvas.strokeInside(shape, borderWidth, Color::accent());
}

void SnapPreviewController::show(const Rect& frameCocoa) {
    // Same frame already shown: nothing to move or redraw.
    if (panel_ && panel_->panel().frame() == frameCocoa)
        return;
    auto view = std::make_shared<SnapPreviewView>();
    // The view sits at the origin of the panel's content, sized like the frame.
    view->setFrame({{0, 0}, frameCocoa.size()});
    if (panel_) {
        // From one target to the next the preview jumps, as the pointer did.
        Panel& window = panel_->panel();
        window.setFrame(frameCocoa);
        window.setContentView(std::move(view));
        return;
    }
    auto panel = PassivePanel::make(platform_.panels, frameCocoa, panelstyle::nonactivatingPanel,
                                    BackingStore::buffered, false);
    Panel& window = panel->panel();
    setUpFloatingPanel(window, {level, collectionBehavior, false});
    window.setIgnoresMouseEvents(true);
    window.setContentView(std::move(view));
    window.setFrame(frameCocoa);
    // Transparent before ordering front, so the fade starts from nothing.
    window.setAlphaValue(0);
    window.orderFrontRegardless();
    window.animateAlpha(1.0, {fadeInDuration, TimingFunctionName::easeOut});
    panel_ = std::move(panel);
}

void SnapPreviewController::hide() {
    if (!panel_)
        return;
    // Ownership passes to the fade, which can finish after the controller has forgotten the panel.
    fadeOutAndClose(std::move(panel_), fadeOutDuration);
    panel_.reset();
}

std::optional<Rect> SnapPreviewController::frameCocoa() const {
    if (!panel_ || !panel_->panel().isVisible())
        return std::nullopt;
    return panel_->panel().frame();
}

} // namespace gridmere
