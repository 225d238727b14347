#include "app/AppCoordinator.hpp"
#include "core/ScreenGeometry.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <memory>

namespace gridmere {

// The coordinator's interaction routing: what a hover on a green button and a swallowed
// click on one lead to. The snap itself (popover, zone, Snap Assist) is the snap
// service's; start-up, permissions and settings are in AppCoordinator.cpp.

void AppCoordinator::wireZoomMonitor() {
    // The questions are answered on the spot: the monitor is holding an event or deciding
    // whether a hover ends. The reports are posted, so the monitor's own step finishes
    // before anything here runs.
    std::weak_ptr<AppCoordinator> weak = weak_from_this();
    RunLoop* runLoop = &platform_.runLoop;
    auto& monitor = *zoomMonitor_;
    monitor.isPointerInsideOverlay = [weak] {
        auto self = weak.lock();
        return self && self->isPointerInsidePopover();
    };
    monitor.onHoverEnter = [weak, runLoop](const Rect& frame, const AXElement& window) {
        runLoop->post(weakly(
            weak, [frame, window](AppCoordinator& self) { self.handleHover(frame, window); }));
    };
    monitor.onHoverExit = [weak, runLoop] {
        runLoop->post(weakly(weak, &AppCoordinator::handleHoverExit));
    };
    monitor.shouldIntercept = [weak] {
        auto self = weak.lock();
        return self && self->trueZoomEnabled_;
    };
    monitor.onClick = [weak, runLoop](const AXElement& window, const AXElement& button) {
        runLoop->post(weakly(
            weak, [window, button](AppCoordinator& self) { self.handleClick(window, button); }));
    };
    enableZoomMonitorForSwitches();
}

void AppCoordinator::enableZoomMonitorForSwitches() {
    // The monitor's looks serve the popover and True Zoom's click; with both switched off
    // nobody wants them, and the pointer's travels cost nothing at all.
    zoomMonitor_->setEnabled(hoverPopoverEnabled_ || trueZoomEnabled_);
}

bool AppCoordinator::isPointerInsidePopover() const {
    return snapService_->isPointerInsidePicker();
}

void AppCoordinator::handleHover(const Rect& buttonFrame, const AXElement& window) {
    // The switch is read when the hover arrives, so a change applies to the next hover.
    if (!hoverPopoverEnabled_)
        return;
    // The popover stays only while the hovered button is still in its place.
    std::weak_ptr<ZoomButtonMonitor> monitor = zoomMonitor_;
    snapService_->showPicker(buttonFrame, window, [monitor] {
        auto m = monitor.lock();
        return !m || m->confirmHoverButton();
    });
}

void AppCoordinator::handleHoverExit() {
    snapService_->buttonExited();
}

void AppCoordinator::handleClick(const AXElement& window, const AXElement& button) {
    // The click on the button is the user's answer to the popover over it: the window is
    // about to zoom or go full screen, and the layouts would float over what it becomes.
    popover_->hide();
    // The tap swallowed this click, so Snap Assist's monitor of clicks in other applications
    // never saw it; it ends here as for any other such click (the window is about to zoom
    // out of its zone, or to do whatever its button does).
    assist_->end();
    zoom(window, button);
}

void AppCoordinator::zoomLikeGreenButton(const AXElement& window) {
    popover_->hide();
    assist_->end();
    AXElement button;
    for (const char* name : {ax::fullScreenButton, ax::zoomButton})
        if ((button = axread::element(platform_.accessibility, window, name)))
            break;
    zoom(window, button);
}

void AppCoordinator::zoom(const AXElement& window, const AXElement& button) {
    // The switch may have changed since the click was swallowed; it is read now.
    if (trueZoomEnabled_) {
        if (const auto frame = accessor_->frame(window)) {
            const ScreenGeometry geometry(platform_.screens, platform_.displays);
            const auto screen = geometry.screenForWindowAt(frame->center());
            if (screen && accessor_->trueZoom(window, geometry.visibleFrameAX(*screen)))
                return;
        }
    }
    // The window saw neither half of the click; its button's own action stands in for it.
    if (button)
        (void)platform_.accessibility.performAction(button, ax::actionPress);
}

} // namespace gridmere
