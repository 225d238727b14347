#include "accessibility/TitleBarDragMonitor.hpp"

#include "accessibility/OwningWindow.hpp"
#include "core/ManagedWindow.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <cmath>

namespace gridmere {

TitleBarDragMonitor::TitleBarDragMonitor(Platform& platform) : platform_(platform) {}

bool TitleBarDragMonitor::inTitleBar(const Rect& frame, Point p) {
    return frame.minX() <= p.x && p.x < frame.maxX() && frame.minY() <= p.y &&
           p.y < frame.minY() + titleBarHeight;
}

bool TitleBarDragMonitor::pastThreshold(Point from, Point to) {
    return std::hypot(to.x - from.x, to.y - from.y) >= dragThreshold;
}

void TitleBarDragMonitor::start() {
    if (downMonitor_)
        return;
    if (!systemWide_)
        systemWide_ = platform_.accessibility.createSystemWide();
    auto& events = platform_.events;
    auto weak = weak_from_this();
    downMonitor_ = events.addGlobalMonitor(eventMaskBit(EventType::leftMouseDown),
                                           weakly(weak, &TitleBarDragMonitor::mouseDown));
    draggedMonitor_ = events.addGlobalMonitor(eventMaskBit(EventType::leftMouseDragged),
                                              weakly(weak, &TitleBarDragMonitor::mouseDragged));
    upMonitor_ = events.addGlobalMonitor(eventMaskBit(EventType::leftMouseUp),
                                         weakly(weak, &TitleBarDragMonitor::mouseUp));
}

void TitleBarDragMonitor::stop() {
    downMonitor_.reset();
    draggedMonitor_.reset();
    upMonitor_.reset();
    press_.reset();
}

TitleBarDragMonitor::DragPoint TitleBarDragMonitor::pointOf(EventRef event) {
    auto& events = platform_.events;
    return {events.eventGetLocation(event),
            (events.eventGetFlags(event) & eventflags::maskAlternate) != 0};
}

void TitleBarDragMonitor::mouseDown(EventRef event) {
    // A press whose mouse-up never came this way (it went to one of Gridmere's own panels,
    // or the monitor missed it) is over: the button went down again.
    press_.reset();
    if (shouldFollow && !shouldFollow())
        return;
    const DragPoint at = pointOf(event);
    // Option leaves the drag to the system alone, so it is not even looked at.
    if (at.option)
        return;
    if (auto window = titleBarWindowAt(at.location))
        press_ = Press{std::move(window), at.location, false};
}

void TitleBarDragMonitor::mouseDragged(EventRef event) {
    if (!press_)
        return;
    const DragPoint at = pointOf(event);
    if (!press_->dragging) {
        if (!pastThreshold(press_->start, at.location))
            return;
        press_->dragging = true;
        // Copies: a callback may stop the monitor or empty its own slot.
        const AXElement window = press_->window;
        if (auto start = onDragStart)
            start(window, at);
        if (!dragging())
            return;
    }
    if (auto move = onDragMove)
        move(at);
}

void TitleBarDragMonitor::mouseUp(EventRef event) {
    if (!press_)
        return;
    const bool dragged = press_->dragging;
    press_.reset();
    if (!dragged)
        return;
    if (auto end = onDragEnd)
        end(pointOf(event));
}

AXElement TitleBarDragMonitor::titleBarWindowAt(Point p) {
    auto& ax = platform_.accessibility;
    const auto hit =
        ax.copyElementAtPosition(systemWide_, static_cast<float>(p.x), static_cast<float>(p.y));
    if (hit.error != AXError::success || !hit.element)
        return nullptr;
    // A title bar is the window itself (most applications answer with the window for the
    // empty part of its title bar), its title, or a group holding its parts. A button, a
    // field or any other control there is the application's, and a press on it no drag.
    const auto role = axread::string(ax, hit.element, ax::role);
    if (!role)
        return nullptr;
    const bool window = *role == ax::roleWindow;
    if (!window && *role != ax::roleStaticText && *role != ax::roleGroup)
        return nullptr;
    AXElement owner = window ? hit.element : owningWindow(ax, hit.element);
    if (!owner)
        return nullptr;
    // The window element also answers for its edges and for content that names no element
    // of its own: only its top band is the title bar.
    const auto frame = axread::frame(ax, owner);
    if (!frame || !inTitleBar(*frame, p))
        return nullptr;
    // Gridmere's own panels never take part (their events do not come this way either).
    const auto pid = ax.getPid(owner);
    if (pid.error != AXError::success || pid.pid == platform_.workspace.ownProcessId())
        return nullptr;
    return owner;
}

} // namespace gridmere
