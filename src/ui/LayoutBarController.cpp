#include "ui/LayoutBarController.hpp"

namespace gridmere {

std::shared_ptr<LayoutBarController> LayoutBarController::create(Platform& platform) {
    return std::shared_ptr<LayoutBarController>(new LayoutBarController(platform));
}

void LayoutBarController::show(const Rect& visibleFrameCocoa, std::vector<SnapLayout> layouts) {
    hide(false);

    // The very grid the popover shows: the same miniatures in the same places. Nothing is
    // chosen in it by a click; a zone is taken by letting the dragged window go over it.
    auto grid = std::make_shared<LayoutGridView>(std::move(layouts), nullptr);
    const Size size = grid->fittingSize();
    grid->setFrame({{0, 0}, size});

    const Rect& v = visibleFrameCocoa;
    const Point origin{v.midX() - size.width / 2, v.maxY() - topInset - size.height};
    auto panel = PassivePanel::make(platform_.panels, {origin, size},
                                    panelstyle::nonactivatingPanel, BackingStore::buffered, false);
    Panel& window = panel->panel();
    setUpFloatingPanel(window, {level, collectionBehavior, true});
    // The pointer over the bar belongs to the drag; a release over it is the dragged
    // window's mouse-up, never a click on the bar.
    window.setIgnoresMouseEvents(true);
    window.setContentView(grid);
    window.setContentViewWantsLayer(true);
    window.setFrameOrigin(origin);
    window.setAlphaValue(0);
    window.orderFrontRegardless();
    window.animateAlpha(1.0, {fadeInDuration, TimingFunctionName::easeOut});
    if (Layer* layer = window.contentViewLayer()) {
        // Down into place: the layer's space is y up, so "from above" is a positive y.
        layer->addTransformAnimation({Transform3D::translation(0, dropDistance),
                                      Transform3D::identity(), fadeInDuration,
                                      TimingFunctionName::easeOut},
                                     "dropIn");
        layer->setTransform(Transform3D::identity());
    }
    panel_ = std::move(panel);
    grid_ = std::move(grid);
}

void LayoutBarController::hide() {
    hide(true);
}

void LayoutBarController::hide(bool animated) {
    if (!panel_)
        return;
    auto panel = std::move(panel_);
    panel_.reset();
    grid_.reset();
    if (animated)
        fadeOutAndClose(std::move(panel), fadeOutDuration);
    else
        close(panel->panel());
}

std::optional<LayoutGridView::HoveredZone> LayoutBarController::track(Point pointerCocoa) {
    if (!panel_)
        return std::nullopt;
    const Rect frame = panel_->panel().frame();
    // The grid's own coordinates: top-left origin, y down.
    const MouseEvent event{{pointerCocoa.x - frame.minX(), frame.maxY() - pointerCocoa.y},
                           platform_.runLoop.uptime()};
    if (grid_->bounds().contains(event.location))
        grid_->mouseMoved(event);
    else
        grid_->mouseExited(event);
    return grid_->hoveredZone();
}

std::optional<LayoutBarState> LayoutBarController::state() const {
    if (!panel_ || !panel_->panel().isVisible())
        return std::nullopt;
    return LayoutBarState{panel_->panel().frame(), panel_->panel().alphaValue(),
                          grid_->hoveredZone()};
}

std::optional<Rect> LayoutBarController::frameCocoa() const {
    if (!panel_)
        return std::nullopt;
    return panel_->panel().frame();
}

} // namespace gridmere
