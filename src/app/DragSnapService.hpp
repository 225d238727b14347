#pragma once

#include "accessibility/TitleBarDragMonitor.hpp"
#include "accessibility/WindowAccessor.hpp"
#include "app/SnapService.hpp"
#include "core/DragTargets.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"
#include "ui/LayoutBarController.hpp"
#include "ui/SnapPreview.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace gridmere {

// Snapping by dragging: while the user drags another application's window by its title
// bar, the top edge of a screen drops the layout bar in (letting go over one of its zones
// snaps the window there), and a free left or right edge or a corner previews that half
// or quarter (letting go snaps it there); Snap Assist follows as after any snap. A window
// Gridmere snapped gets its old size back as soon as it is dragged out of its zone.
//
// The drag stays the system's: nothing is intercepted, and once the title bar under the
// press has been found the drag costs no accessibility call, except for giving a snapped
// window its size back. Option held, or Escape, leaves the rest of the drag alone. The
// coordinator owns it; main thread only. Points are in accessibility coordinates.
class DragSnapService : public std::enable_shared_from_this<DragSnapService> {
public:
    static constexpr const char* dragSnapKey = "gridmere.dragSnap";
    // How long the pointer must stay at the top edge before the bar drops in, and at a
    // side or corner before its half or quarter is offered.
    static constexpr double barDwell = 0.1;
    static constexpr double edgeDwell = 0.15;
    // How far below the bar the pointer may go before the bar goes away.
    static constexpr double barLeaveDistance = 40;

    static std::shared_ptr<DragSnapService> create(Platform& platform,
                                                   std::shared_ptr<WindowAccessor> accessor,
                                                   std::shared_ptr<SnapService> snapService);
    DragSnapService(const DragSnapService&) = delete;
    DragSnapService& operator=(const DragSnapService&) = delete;

    // Begins following title-bar drags; a later call does nothing.
    void start();
    // Stops following and puts away whatever is shown.
    void stop();

    // The setting, read at every press so that a change applies to the next drag. Only a
    // stored Boolean counts; anything else reads as the default, on.
    bool enabled();

    // The bar on screen and the frame of the preview shown (Cocoa coordinates); none when
    // there is none. Reading them asks the system nothing.
    std::optional<LayoutBarState> barState() const { return bar_->state(); }
    std::optional<Rect> previewFrameCocoa() const { return preview_.frameCocoa(); }
    // Whether a title-bar drag is being followed.
    bool dragging() const { return drag_.has_value(); }

    // Where a snapped window whose frame is `current` goes when it gets back `size` with
    // the pointer at `pointer` on its title bar: the pointer stays at the same fraction of
    // the title bar's width, and at the same height in it.
    static Rect sizeBackFrame(const Rect& current, Size size, Point pointer);

private:
    using DragPoint = TitleBarDragMonitor::DragPoint;

    // One title-bar drag under way.
    struct Drag {
        AXElement window;
        // The screens as the drag found them, and their frames in accessibility
        // coordinates; a display change during a drag is not followed.
        std::vector<Screen> screens;
        std::vector<DragScreen> screensAX;
        double primaryHeight = 0;
        Point pointer;
        // Option or Escape: nothing more is shown or snapped until the button goes up.
        bool leftAlone = false;
        // The target the pointer rests on, waiting out its dwell (or past it), and on
        // which screen.
        DragTarget pending = DragTarget::none;
        std::size_t pendingScreen = 0;
        Registration dwell;
        // The half or quarter offered, after its dwell.
        DragTarget offered = DragTarget::none;
        std::size_t offeredScreen = 0;
        // The screen the bar is shown on, and the zone lit in it.
        std::optional<std::size_t> barScreen;
        std::optional<LayoutGridView::HoveredZone> lit;
    };

    DragSnapService(Platform& platform, std::shared_ptr<WindowAccessor> accessor,
                    std::shared_ptr<SnapService> snapService);

    void dragStarted(const AXElement& window, const DragPoint& at);
    void dragMoved(const DragPoint& at);
    void dragEnded(const DragPoint& at);
    void keyDown(EventRef event);
    // Gives a window Gridmere snapped its size from before the snap, under the pointer.
    void giveSizeBack(const AXElement& window, Point pointer);
    // The screen the pointer is on during the drag.
    std::optional<std::size_t> screenAt(Point p) const;
    void followBar(Point p, std::optional<std::size_t> screen);
    void dwellElapsed();
    // Shows the frame letting go now would give the window, or nothing.
    void showPreview();
    // The frame letting go now would give the window (accessibility coordinates), the
    // layout and zone it is, and on which screen.
    struct Landing {
        Rect frameAX;
        const SnapLayout* layout = nullptr;
        int zone = 0;
        std::size_t screen = 0;
    };
    std::optional<Landing> landing() const;
    // Takes the bar and the preview away and stops the dwell; the drag goes on.
    void putAway();
    void leaveAlone();
    void endDrag();

    Platform& platform_;
    std::shared_ptr<WindowAccessor> accessor_;
    std::shared_ptr<SnapService> snapService_;
    std::shared_ptr<TitleBarDragMonitor> monitor_;
    std::shared_ptr<LayoutBarController> bar_;
    SnapPreviewController preview_;
    std::optional<Drag> drag_;
    Registration keyMonitor_; // Escape, while a drag is followed
};

} // namespace gridmere
