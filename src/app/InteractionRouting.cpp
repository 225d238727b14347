#include "app/AppCoordinator.hpp"
#include "core/ScreenGeometry.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace gridmere {

// The coordinator's interaction routing: what a hover on a green button, a swallowed click
// on one and a zone chosen in the popover lead to. Start-up, permissions and settings are
// in AppCoordinator.cpp.

void AppCoordinator::snap(const AXElement& window, const SnapLayout& layout, int zone) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= layout.zones.size())
        return;
    const auto current = accessor_->frame(window);
    if (!current)
        return;

    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const auto screen = geometry.screenForWindowAt(current->center());
    if (!screen)
        return;

    const Rect target = LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(zone)],
                                             geometry.visibleFrameAX(*screen));
    accessor_->setFrame(window, target);

    snapCandidates_ = std::make_shared<const std::vector<PlacedWindow>>();
    if (layout.zones.size() < 2)
        return;

    // Listed once, right after the move, so the elements kept here are the ones a pick
    // will move later.
    const std::int32_t ownPid = platform_.workspace.ownProcessId();
    auto windows = accessor_->allWindows();
    std::erase_if(windows, [&](const PlacedWindow& placed) {
        return axEqual(placed.element, window) || placed.window.pid == ownPid;
    });
    if (windows.empty())
        return;

    std::vector<ManagedWindow> candidates;
    candidates.reserve(windows.size());
    for (const auto& placed : windows)
        candidates.push_back(placed.window);
    auto pairs = std::make_shared<const std::vector<PlacedWindow>>(std::move(windows));
    snapCandidates_ = pairs;
    // A pick moves the window by the element found now, whatever the list says later.
    std::weak_ptr<AppCoordinator> weak = weak_from_this();
    assist_->begin(layout, zone, *screen, std::move(candidates),
                   [weak, pairs](const ManagedWindow& picked, const Rect& frame) {
                       auto self = weak.lock();
                       if (!self)
                           return;
                       const auto it = std::find_if(pairs->begin(), pairs->end(),
                                                    [&](const PlacedWindow& placed) {
                                                        return placed.window.id == picked.id;
                                                    });
                       if (it != pairs->end())
                           self->accessor_->setFrame(it->element, frame);
                   });
}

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
}

bool AppCoordinator::isPointerInsidePopover() const {
    return popover_->isPointerInside();
}

void AppCoordinator::handleHover(const Rect& buttonFrame, const AXElement& window) {
    // The switch is read when the hover arrives, so a change applies to the next hover.
    if (!hoverPopoverEnabled_)
        return;
    // The window is held for as long as the popover may report a choice; the coordinator
    // is not. The popover stays only while the hovered button is still in its place.
    std::weak_ptr<ZoomButtonMonitor> monitor = zoomMonitor_;
    popover_->show(
        buttonFrame,
        weakly(weak_from_this(), [window](AppCoordinator& self, const SnapLayout& layout,
                                          int zone) { self.snap(window, layout, zone); }),
        [monitor] {
            auto m = monitor.lock();
            return !m || m->confirmHoverButton();
        });
}

void AppCoordinator::handleHoverExit() {
    // A pointer that went from the button into the popover keeps it.
    if (!popover_->isPointerInside())
        popover_->hide();
}

void AppCoordinator::handleClick(const AXElement& window, const AXElement& button) {
    // The click on the button is the user's answer to the popover over it: the window is
    // about to zoom or go full screen, and the layouts would float over what it becomes.
    popover_->hide();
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
    (void)platform_.accessibility.performAction(button, ax::actionPress);
}

} // namespace gridmere
