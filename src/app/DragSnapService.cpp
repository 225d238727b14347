/*
 * Follows other applications' title-bar drags reported by the drag monitor, with all per-drag
 * state kept in drag_ from press to release. dragStarted snapshots the screens in accessibility
 * coordinates and may give a snapped window back its earlier size. Each move finds the screen and
 * the target under the pointer and restarts a dwell timer when either changes. When the timer
 * fires, the layout bar drops in or a half or quarter is offered. landing() turns the lit bar zone
 * or the offered edge into a frame, shown as a preview, and the release posts the snap. putAway,
 * leaveAlone and endDrag take things down in increasing steps.
 */
#include "app/DragSnapService.hpp"

#include "core/ScreenGeometry.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>

namespace gridmere {

// The constructor is private: the service must live in a shared_ptr because start() and the drag
// hand out weak_from_this.
std::shared_ptr<DragSnapService> DragSnapService::create(Platform& platform,
                                                         std::shared_ptr<WindowAccessor> accessor,
                                                         std::shared_ptr<SnapService> snapService) {
    return std::shared_ptr<DragSnapService>(
        new DragSnapService(platform, std::move(accessor), std::move(snapService)));
}

DragSnapService::DragSnapService(Platform& platform, std::shared_ptr<WindowAccessor> accessor,
                                 std::shared_ptr<SnapService> snapService)
    : platform_(platform), accessor_(std::move(accessor)), snapService_(std::move(snapService)),
      monitor_(std::make_shared<TitleBarDragMonitor>(platform)),
      bar_(LayoutBarController::create(platform)), preview_(platform) {}

void DragSnapService::start() {
    // The watching check makes a second start do nothing; every callback below holds only a weak
    // pointer to the service.
    if (monitor_->watching())
        return;
    std::weak_ptr<DragSnapService> weak = weak_from_this();
    // Checked at each press: no drag is followed once the service is gone or the setting is off.
    monitor_->shouldFollow = [weak] {
        auto self = weak.lock();
        return self && self->enabled();
    };
    monitor_->onDragStart = weakly(weak, &DragSnapService::dragStarted);
    monitor_->onDragMove = weakly(weak, &DragSnapService::dragMoved);
    monitor_->onDragEnd = weakly(weak, &DragSnapService::dragEnded);
    monitor_->start();
}

void DragSnapService::stop() {
    monitor_->stop();
    endDrag();
}

// No stored value reads as on, and so does a stored value of any type other than Boolean.
bool DragSnapService::enabled() {
    const auto value = platform_.preferences.object(dragSnapKey);
    return !value || value->asBool().value_or(true);
}

// Example: current starts at x 100 with width 800, and the pointer is at x 300, giving a fraction
// of 0.25. With a restored width of 400 the new minX is 300 − 0.25·400 = 200. The top edge stays
// at current.minY. A zero width uses the middle, and the clamp keeps a pointer outside the frame
// at 0 or 1.
Rect DragSnapService::sizeBackFrame(const Rect& current, Size size, Point pointer) {
    const double fraction =
        current.absWidth() > 0
            ? std::clamp((pointer.x - current.minX()) / current.absWidth(), 0.0, 1.0)
            : 0.5;
    return {pointer.x - fraction * size.width, current.minY(), size.width, size.height};
}

// --- The drag ----------------------------------------------------------------------------

void DragSnapService::dragStarted(const AXElement& window, const DragPoint& at) {
    // Clears any drag left over from an earlier press that never reported its end.
    endDrag();
    Drag drag;
    drag.window = window;
    // Captured once for the whole drag; every later move uses this snapshot.
    drag.screens = platform_.screens.screens();
    drag.primaryHeight = ScreenGeometry::primaryHeight(drag.screens);
    // Each Cocoa frame is flipped about the primary screen's height into accessibility
    // coordinates; screensAX[i] matches screens[i].
    for (const auto& screen : drag.screens)
        drag.screensAX.push_back(
            {ScreenGeometry::flipped(screen.frame, drag.primaryHeight),
             ScreenGeometry::flipped(screen.visibleFrame, drag.primaryHeight)});
    drag.pointer = at.location;
    drag_ = std::move(drag);
    // The Escape monitor lives only as long as the drag; endDrag releases it.
    keyMonitor_ = platform_.events.addGlobalMonitor(
        eventmask::keyDown, weakly(weak_from_this(), &DragSnapService::keyDown));
    // Runs after drag_ is set, so the drag is already followed when the size changes.
    giveSizeBack(window, at.location);
}

void DragSnapService::giveSizeBack(const AXElement& window, Point pointer) {
    // Only a window Gridmere put into a zone is asked for its frame: any other drag costs
    // nothing more.
    if (!snapService_->rememberedAsSnapped(window))
        return;
    // The drag's one accessibility read, made only for remembered windows.
    const auto current = accessor_->frame(window);
    if (!current)
        return;
    // Only when the snap service hands back a pre-snap frame is its size applied, placed under the
    // pointer.
    if (const auto before = snapService_->takePreSnapFrame(window, *current))
        accessor_->setFrame(window, sizeBackFrame(*current, before->size(), pointer));
}

void DragSnapService::dragMoved(const DragPoint& at) {
    // After Option or Escape, moves are ignored until the release.
    if (!drag_ || drag_->leftAlone)
        return;
    // Option held at any move gives up the rest of the drag, including a bar or offer already
    // shown.
    if (at.option) {
        leaveAlone();
        return;
    }
    Drag& drag = *drag_;
    const Point p = at.location;
    drag.pointer = p;
    // The bar is checked first, so a bar the pointer has left is hidden before the target test
    // sees barScreen.
    const auto screen = screenAt(p);
    followBar(p, screen);

    // The target test gets the pointer's screen together with every other screen's frame.
    DragTarget target = DragTarget::none;
    if (screen) {
        std::vector<Rect> others;
        for (std::size_t i = 0; i < drag.screensAX.size(); ++i)
            if (i != *screen)
                others.push_back(drag.screensAX[i].frame);
        target = DragTargets::at(p, drag.screensAX[*screen], others);
        // The bar is already there.
        if (target == DragTarget::layoutBar && drag.barScreen == screen)
            target = DragTarget::none;
    }
    // Off every screen, the target stays none and the screen counts as 0. Any change of target or
    // screen restarts the dwell. Moving from screen 0's left edge to screen 1's left edge, for
    // example, starts a fresh wait.
    const std::size_t on = screen.value_or(0);
    if (target != drag.pending || on != drag.pendingScreen) {
        drag.pending = target;
        drag.pendingScreen = on;
        drag.dwell.reset();
        // One-shot. It uses the common modes, so it can also fire while the run loop is in a
        // tracking mode during the drag.
        if (target != DragTarget::none)
            drag.dwell = platform_.runLoop.scheduleTimer(
                target == DragTarget::layoutBar ? barDwell : edgeDwell, false, RunLoopMode::common,
                weakly(weak_from_this(), &DragSnapService::dwellElapsed));
    }
    // A half or quarter is offered only while the pointer stays on it.
    if (drag.offered != drag.pending || drag.offeredScreen != drag.pendingScreen)
        drag.offered = DragTarget::none;
    // Reflects the current offer or lit zone, or hides the preview when there is none.
    showPreview();
}

// Frames are tested as they are first, and only then widened by edgeReach. A point inside one
// screen therefore cannot be taken by a neighbour's widened frame.
std::optional<std::size_t> DragSnapService::screenAt(Point p) const {
    const auto& screens = drag_->screensAX;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].frame.contains(p))
            return i;
    // The pointer stops at a screen's outer edge, but a frame's maximum edges lie outside
    // it: a pointer reported on one still belongs to that screen.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].frame.insetBy(-DragTargets::edgeReach, -DragTargets::edgeReach).contains(p))
            return i;
    return std::nullopt;
}

// The bar stays while the pointer is on its screen and no more than 40 points below its bottom
// edge. With the bar's bottom at y 120 (accessibility coordinates), a move to y 161 hides it and
// clears the lit zone.
void DragSnapService::followBar(Point p, std::optional<std::size_t> screen) {
    Drag& drag = *drag_;
    if (!drag.barScreen)
        return;
    const auto frame = bar_->frameCocoa();
    const bool stays =
        frame && screen == drag.barScreen &&
        p.y <= ScreenGeometry::flipped(*frame, drag.primaryHeight).maxY() + barLeaveDistance;
    if (!stays) {
        bar_->hide();
        drag.barScreen.reset();
        drag.lit.reset();
        return;
    }
    // track takes Cocoa coordinates and returns the zone under the point, if any.
    drag.lit = bar_->track(flippedVertically(p, drag.primaryHeight));
}

// Clearing pending after the bar appears matters: later moves at the top edge turn into none,
// because the bar is already on that screen. They then match pending, so no new timer starts.
void DragSnapService::dwellElapsed() {
    if (!drag_)
        return;
    Drag& drag = *drag_;
    drag.dwell.reset();
    if (drag.pending == DragTarget::layoutBar) {
        bar_->show(drag.screens[drag.pendingScreen].visibleFrame, snapService_->layouts());
        drag.barScreen = drag.pendingScreen;
        drag.pending = DragTarget::none;
        drag.lit = bar_->track(flippedVertically(drag.pointer, drag.primaryHeight));
    } else {
        drag.offered = drag.pending;
        drag.offeredScreen = drag.pendingScreen;
    }
    showPreview();
}

// A lit bar zone wins over an edge offer. A zone index that is negative or beyond the layout's
// zones gives no landing.
std::optional<DragSnapService::Landing> DragSnapService::landing() const {
    if (!drag_)
        return std::nullopt;
    const Drag& drag = *drag_;
    std::optional<LayoutZone> zone;
    std::size_t screen = 0;
    if (drag.lit && drag.barScreen) {
        zone = LayoutZone{drag.lit->layout, drag.lit->zone};
        screen = *drag.barScreen;
    } else if (drag.offered != DragTarget::none) {
        zone = DragTargets::zone(drag.offered);
        screen = drag.offeredScreen;
    }
    if (!zone)
        return std::nullopt;
    const SnapLayout* layout = snapService_->layout(zone->layout);
    if (!layout || zone->zone < 0 || static_cast<std::size_t>(zone->zone) >= layout->zones.size())
        return std::nullopt;
    // The zone is laid out inside the screen's visible frame in accessibility coordinates,
    // matching the frame the snap will use.
    const Rect frame = LayoutCatalog::frame(layout->zones[static_cast<std::size_t>(zone->zone)],
                                            drag.screensAX[screen].visibleFrame);
    return Landing{frame, layout, zone->zone, screen};
}

// The preview takes Cocoa coordinates, so the landing frame is flipped back.
void DragSnapService::showPreview() {
    if (const auto land = landing())
        preview_.show(flippedVertically(land->frameAX, drag_->primaryHeight));
    else
        preview_.hide();
}

// The release point goes through dragMoved first, so the landing reflects where the button went up
// and an Option held at release counts as well.
void DragSnapService::dragEnded(const DragPoint& at) {
    if (!drag_)
        return;
    dragMoved(at);
    const auto land = drag_ && !drag_->leftAlone ? landing() : std::nullopt;
    if (land) {
        // After the system has finished with its mouse-up: the window is where the drag
        // left it, and the snap moves it on from there.
        const AXElement window = drag_->window;
        const Screen screen = drag_->screens[land->screen];
        const SnapLayout layout = *land->layout;
        const int zone = land->zone;
        platform_.runLoop.post(
            weakly(snapService_->weak_from_this(), [window, layout, zone, screen](SnapService& s) {
                s.snap(window, layout, zone, screen);
            }));
    }
    endDrag();
}

// Only Escape matters; every other key is ignored.
void DragSnapService::keyDown(EventRef event) {
    if (platform_.events.eventGetKeyCode(event) == keycode::escape)
        leaveAlone();
}

// The bar and preview are hidden even with no drag, which lets stop() call this at any time.
void DragSnapService::putAway() {
    bar_->hide();
    preview_.hide();
    if (!drag_)
        return;
    drag_->dwell.reset();
    drag_->pending = DragTarget::none;
    drag_->offered = DragTarget::none;
    drag_->barScreen.reset();
    drag_->lit.reset();
}

// The drag stays followed until the release, but dragMoved returns early from now on and dragEnded
// skips the landing.
void DragSnapService::leaveAlone() {
    putAway();
    if (drag_)
        drag_->leftAlone = true;
}

// putAway runs while drag_ still exists, so its dwell timer is cancelled before the drag is
// dropped.
void DragSnapService::endDrag() {
    putAway();
    drag_.reset();
    keyMonitor_.reset();
}

} // namespace gridmere
