#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Events.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace gridmere {

// Follows the user dragging another application's window by its title bar, without
// taking any part in it: the window server moves the window; this only watches, through a
// global monitor of the left button's down, dragged and up events. Whether a press is on a
// title bar, and whose, is asked once, at the mouse-down; the moves that follow cost no
// accessibility call at all, and a press anywhere else is not followed further. There is
// one monitor per kind of event, so each handler knows what it was given.
//
// Points are in accessibility coordinates. Owned by a std::shared_ptr: the monitor's
// handler holds it weakly. Main thread only.
class TitleBarDragMonitor : public std::enable_shared_from_this<TitleBarDragMonitor> {
public:
    // How far the pointer must go with the button held before a press is a drag: a click
    // that wobbles a little is still a click.
    static constexpr double dragThreshold = 4;
    // Where the pointer is, and whether Option is held.
    struct DragPoint {
        Point location;
        bool option = false;
    };

    explicit TitleBarDragMonitor(Platform& platform);
    TitleBarDragMonitor(const TitleBarDragMonitor&) = delete;
    TitleBarDragMonitor& operator=(const TitleBarDragMonitor&) = delete;

    // Begins watching; a later call does nothing while watching.
    void start();
    // Stops watching and forgets a drag under way without reporting it.
    void stop();
    bool watching() const { return static_cast<bool>(downMonitor_); }

    // Callback slots, filled by the owner (empty = absent).
    // Asked at every left mouse-down before anything else: false leaves the press alone,
    // without a hit test.
    std::function<bool()> shouldFollow;
    // A title-bar drag of `window` began: the pointer is `dragThreshold` from the press.
    // The first move follows at once, at the same point.
    std::function<void(const AXElement& window, const DragPoint& at)> onDragStart;
    // The pointer moved during the drag.
    std::function<void(const DragPoint& at)> onDragMove;
    // The button went up: the drag is over.
    std::function<void(const DragPoint& at)> onDragEnd;

    // Whether a press at `p` falls in the title-bar band of a window at `frame`.
    static bool inTitleBar(const Rect& frame, Point p);
    // Whether the pointer at `to` has gone far enough from the press at `from` to drag.
    static bool pastThreshold(Point from, Point to);

    // A title bar is pressed (the drag may not have begun yet).
    bool pressed() const { return press_.has_value(); }
    // The drag has begun.
    bool dragging() const { return press_ && press_->dragging; }

private:
    struct Press {
        AXElement window;
        Point start;
        bool dragging = false;
    };

    DragPoint pointOf(EventRef event);
    void mouseDown(EventRef event);
    void mouseDragged(EventRef event);
    void mouseUp(EventRef event);
    // The window whose title bar lies at `p`, if it belongs to another application.
    AXElement titleBarWindowAt(Point p);

    Platform& platform_;
    AXElement systemWide_;
    Registration downMonitor_;
    Registration draggedMonitor_;
    Registration upMonitor_;
    std::optional<Press> press_;
};

} // namespace gridmere
