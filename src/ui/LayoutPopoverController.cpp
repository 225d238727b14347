#include "ui/LayoutPopoverController.hpp"

#include "core/ScreenGeometry.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>

namespace gridmere {

// --- FirstMouseHostingView ---------------------------------------------------------------

FirstMouseHostingView::FirstMouseHostingView(std::shared_ptr<View> root) : root_(std::move(root)) {
    children_.add(root_);
}

AccessibilityDescription FirstMouseHostingView::accessibility() {
    AccessibilityDescription d;
    d.hidden = true;
    d.children.push_back(root_.get());
    return d;
}

// --- LayoutPopoverController -------------------------------------------------------------

std::shared_ptr<LayoutPopoverController> LayoutPopoverController::create(Platform& platform) {
    return std::shared_ptr<LayoutPopoverController>(new LayoutPopoverController(platform));
}

void LayoutPopoverController::show(const Rect& near, std::vector<SnapLayout> layouts,
                                   OnSelect onSelect, ButtonStillThere buttonStillThere,
                                   PopoverOpening opening, Size miniatureSize) {
    hide(false);

    // A selection closes the popover first, if the controller is still there, and always
    // reaches the caller.
    std::weak_ptr<LayoutPopoverController> weak = weak_from_this();
    auto grid = std::make_shared<LayoutGridView>(
        std::move(layouts),
        [weak, onSelect](const SnapLayout& layout, int zone) {
            if (auto self = weak.lock())
                self->hide();
            if (onSelect)
                onSelect(layout, zone);
        },
        miniatureSize);
    const bool keyboard = opening == PopoverOpening::keyboard;
    if (keyboard)
        grid->useKeyboard(
            [weak] {
                if (auto self = weak.lock())
                    self->hide();
            },
            platform_.runLoop.uptime());
    auto host = std::make_shared<FirstMouseHostingView>(grid);
    const Size size = host->fittingSize();
    const double w = size.width;
    const double h = size.height;
    host->setFrame({0, 0, w, h});
    grid->setFrame({0, 0, w, h});

    auto panel = PassivePanel::make(platform_.panels, {0, 0, w, h}, styleMask,
                                    BackingStore::buffered, false);
    panel->takesKeys = keyboard;
    Panel& window = panel->panel();
    setUpFloatingPanel(window, {level, collectionBehavior, true});
    window.setBecomesKeyOnlyIfNeeded(true);
    window.setContentView(host);
    window.setContentViewWantsLayer(true);

    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const Rect anchor = geometry.cocoaRectFromAX(near);
    anchorCocoa_ = anchor;

    const auto screen = screenFor(anchor);
    const Placement placement =
        place(anchor, {w, h}, screen ? std::optional<Rect>(screen->visibleFrame) : std::nullopt);
    window.setFrameOrigin(placement.origin);
    window.setAlphaValue(0);

    if (Layer* layer = window.contentViewLayer()) {
        // Grows from the middle of the edge that meets the button. The frame is read
        // before the anchor moves: moving the anchor moves the frame, and a position taken
        // from the moved frame would leave the content displaced.
        const Rect frame = layer->frame();
        layer->setAnchorPoint({0.5, placement.above ? 0.0 : 1.0});
        layer->setPosition({frame.midX(), placement.above ? frame.minY() : frame.maxY()});
        layer->setTransform(Transform3D::scale(initialScale, initialScale, 1));
    }
    window.orderFrontRegardless();
    if (keyboard)
        window.makeKeyWindow();
    window.animateAlpha(1.0, {fadeInDuration, TimingFunctionName::easeOut});
    if (Layer* layer = window.contentViewLayer()) {
        layer->addTransformAnimation({Transform3D::scale(initialScale, initialScale, 1),
                                      Transform3D::identity(), fadeInDuration,
                                      TimingFunctionName::easeOut},
                                     "scaleIn");
        layer->setTransform(Transform3D::identity());
    }

    panel_ = std::move(panel);
    grid_ = std::move(grid);
    hasEntered_ = false;
    outsideSince_.reset();
    buttonStillThere_ = std::move(buttonStillThere);
    pollsSinceButtonCheck_ = 0;
    startPolling();
    // A click in another application leaves the popover nothing to offer: the user has
    // turned to something else, or clicked the green button itself and the window zoomed,
    // went full screen or was minimized by its own application.
    clickMonitor_ = platform_.events.addGlobalMonitor(
        eventmask::mouseDowns,
        weakly(weak_from_this(), [](LayoutPopoverController& self, EventRef) { self.hide(); }));
}

LayoutPopoverController::Placement
LayoutPopoverController::place(const Rect& anchorCocoa, Size size,
                               const std::optional<Rect>& visibleFrame) {
    const double w = size.width;
    const double h = size.height;
    // Centred on the button and overlapping it by 4 points, so the pointer crosses from
    // the button into the popover without leaving both: below it, the top edge 4 points
    // above the button's bottom edge; above it, the bottom edge 4 points below its top.
    double x = anchorCocoa.midX() - w * 0.5;
    const double below = anchorCocoa.minY() - h + edgeMargin;
    const double above = anchorCocoa.maxY() - edgeMargin;
    if (!visibleFrame)
        return {{x, below}, false};
    const Rect& v = *visibleFrame;
    // The upper bound last: a popover too wide for the screen keeps its right edge on it.
    x = std::min(std::max(x, v.minX() + edgeMargin), v.maxX() - w - edgeMargin);
    const auto clamp = [&](double y) {
        return std::min(std::max(y, v.minY() + edgeMargin), v.maxY() - h - edgeMargin);
    };
    const auto fits = [&](double y) { return clamp(y) == y; };
    if (fits(below))
        return {{x, below}, false};
    if (fits(above))
        return {{x, above}, true};
    // Fits neither way (a short screen, or a button off it): on the side with more room,
    // kept on the screen as far as that does not bring it further over the button. A
    // popover pushed over its button would take the click meant for the button.
    if (v.maxY() - anchorCocoa.maxY() > anchorCocoa.minY() - v.minY())
        return {{x, std::max(clamp(above), above)}, true};
    return {{x, std::min(clamp(below), below)}, false};
}

std::optional<PopoverState> LayoutPopoverController::state() const {
    if (!panel_ || !panel_->panel().isVisible())
        return std::nullopt;
    PopoverState state;
    state.frameCocoa = panel_->panel().frame();
    state.alpha = panel_->panel().alphaValue();
    for (const auto& mini : grid_->miniatures())
        state.layouts.push_back(mini->layout().id);
    if (const auto hovered = grid_->hoveredZone()) {
        state.hoveredLayout = hovered->layout;
        state.hoveredZone = hovered->zone;
    }
    state.keyboard = grid_->usesKeyboard();
    if (const auto lit = grid_->litZone()) {
        state.litLayout = grid_->miniatures()[lit->layout]->layout().id;
        state.litZone = lit->zone;
    }
    return state;
}

std::optional<Screen> LayoutPopoverController::screenFor(const Rect& anchorCocoa) const {
    for (const auto& screen : platform_.screens.screens())
        if (screen.frame.intersects(anchorCocoa) || screen.frame.contains(anchorCocoa.center()))
            return screen;
    return platform_.screens.mainScreen();
}

void LayoutPopoverController::hide() {
    hide(true);
}

void LayoutPopoverController::hide(bool animated) {
    stopPolling();
    clickMonitor_.reset();
    buttonStillThere_ = nullptr;
    outsideSince_.reset();
    anchorCocoa_.reset();
    if (!panel_)
        return;
    auto panel = std::move(panel_);
    panel_.reset();
    grid_->stopTakingKeys();
    grid_.reset();
    if (animated && panel->panel().isVisible()) {
        // A popover on its way out takes no clicks: the second click of a double click on a
        // zone goes to what lies beneath, not to the same zone again.
        panel->panel().setIgnoresMouseEvents(true);
        // The fade acts on this panel alone: a newer popover shown meanwhile stays.
        panel->panel().animateAlpha(0, {fadeOutDuration, TimingFunctionName::easeIn}, [panel] {
            panel->panel().orderOut();
            panel->panel().setContentView(nullptr);
        });
        return;
    }
    panel->panel().orderOut();
    panel->panel().setContentView(nullptr);
}

void LayoutPopoverController::startPolling() {
    pollTimer_ =
        platform_.runLoop.scheduleTimer(pollInterval, true, RunLoopMode::common,
                                        weakly(weak_from_this(), &LayoutPopoverController::tick));
}

void LayoutPopoverController::stopPolling() {
    pollTimer_.reset();
}

void LayoutPopoverController::tick() {
    // A popover whose window has closed, moved away or left the screen offers layouts for
    // nothing, wherever the pointer is.
    if (buttonStillThere_ && ++pollsSinceButtonCheck_ >= pollsPerButtonCheck) {
        pollsSinceButtonCheck_ = 0;
        if (!buttonStillThere_()) {
            hide(true);
            return;
        }
    }
    // Opened from the keyboard, it is the user's until a choice, Escape or a click
    // elsewhere: the pointer may be anywhere.
    if (openedByKeyboard())
        return;
    if (isPointerInside()) {
        hasEntered_ = true;
        outsideSince_.reset();
        return;
    }
    const double now = platform_.runLoop.uptime();
    if (!outsideSince_)
        outsideSince_ = now;
    const double grace = hasEntered_ ? leaveGrace : initialGrace;
    if (now - *outsideSince_ >= grace)
        hide(true);
}

bool LayoutPopoverController::isPointerInside() const {
    if (!panel_ || !panel_->panel().isVisible())
        return false;
    const Point p = platform_.events.mouseLocation();
    if (panel_->panel().frame().insetBy(edgeMargin, edgeMargin).contains(p))
        return true;
    return anchorCocoa_ && anchorCocoa_->contains(p);
}

} // namespace gridmere
