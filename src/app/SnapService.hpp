#pragma once

#include "accessibility/WindowAccessor.hpp"
#include "accessibility/ZoomMemory.hpp"
#include "core/Layout.hpp"
#include "core/WindowPlacing.hpp"
#include "platform/Platform.hpp"
#include "ui/LayoutPopoverController.hpp"
#include "ui/SnapAssistController.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace gridmere {

// Snapping a window into a layout, from the layouts on offer to the last pick: the popover
// on a hovered green button, a chosen zone moved into, and Snap Assist offering the other
// windows for the zones left. The coordinator owns it and decides when it is asked (the
// hover switch is the coordinator's); the popover and Snap Assist controllers are shared
// with the coordinator. Main thread only.
//
// The layouts on offer are the built-in ones today; every other source of layouts (the
// user's own) joins them here, so the popover, scripts and actions see one list.
class SnapService : public std::enable_shared_from_this<SnapService> {
public:
    static std::shared_ptr<SnapService> create(Platform& platform,
                                               std::shared_ptr<WindowAccessor> accessor,
                                               std::shared_ptr<LayoutPopoverController> popover,
                                               std::shared_ptr<SnapAssistController> assist);
    SnapService(const SnapService&) = delete;
    SnapService& operator=(const SnapService&) = delete;

    // The layouts offered, in the order the popover shows them.
    const std::vector<SnapLayout>& layouts() const { return layouts_; }
    // The offered layout with that id, or null.
    const SnapLayout* layout(std::string_view id) const;

    // Shows the layouts below the green button at `buttonFrame` (accessibility
    // coordinates); a zone chosen there snaps `window` into it. `buttonStillThere`, if
    // given, is asked while the popover is up, and its popover goes once it says no.
    void showPicker(const Rect& buttonFrame, const AXElement& window,
                    LayoutPopoverController::ButtonStillThere buttonStillThere = {});
    // Shows the layouts below the window's green button, as a hover on it would; nothing
    // when the window has no green button whose frame can be read.
    void showPickerFor(const AXElement& window);
    // The pointer left the green button: the popover goes unless the pointer went into it.
    void buttonExited();
    // Whether the pointer is over the popover or the button it belongs to.
    bool isPointerInsidePicker() const;

    // Moves the window into zone `zone` of `layout` on its screen; for layouts of two or
    // more zones the other windows become Snap Assist's candidates.
    void snap(const AXElement& window, const SnapLayout& layout, int zone);
    // The same on a screen of the caller's choosing (where a dragged window was let go,
    // whatever its frame straddles).
    void snap(const AXElement& window, const SnapLayout& layout, int zone, const Screen& screen);

    // The frame a window had before Gridmere snapped it into a zone (by any road: the
    // popover, a script, a drag or a pick in Snap Assist), given its frame now, and
    // forgotten with this answer: the window is leaving its zone. None for a window that
    // was not snapped, or that was resized since (its size is then the user's own).
    std::optional<Rect> takePreSnapFrame(const AXElement& window, const Rect& current);
    // Whether the window was snapped and not yet taken out of its zone; no call is made.
    bool rememberedAsSnapped(const AXElement& window) const {
        return snapMemory_.find(window) != nullptr;
    }
    // The candidates of the last snap, kept for Snap Assist.
    const std::vector<PlacedWindow>& snapCandidates() const { return *snapCandidates_; }

private:
    SnapService(Platform& platform, std::shared_ptr<WindowAccessor> accessor,
                std::shared_ptr<LayoutPopoverController> popover,
                std::shared_ptr<SnapAssistController> assist);

    // The snap of a window whose frame is `current` into a zone of `screen`.
    void snapOn(const AXElement& window, const Rect& current, const SnapLayout& layout, int zone,
                const Screen& screen);
    // Brings a window that was snapped or picked into a zone to the front.
    void raise(const AXElement& window);
    // Moves a window from `before` into `target` and remembers both: the size before, and
    // the frame it took (an application may keep it from the exact target).
    void place(const AXElement& window, const Rect& before, const Rect& target);

    Platform& platform_;
    std::shared_ptr<WindowAccessor> accessor_;
    std::shared_ptr<LayoutPopoverController> popover_;
    std::shared_ptr<SnapAssistController> assist_;
    std::vector<SnapLayout> layouts_;
    // Shared with the pick handler of the Snap Assist that offers them; never null.
    std::shared_ptr<const std::vector<PlacedWindow>> snapCandidates_ =
        std::make_shared<const std::vector<PlacedWindow>>();
    // The bookkeeping True Zoom keeps of its windows, for windows in zones: the frame to go
    // back to (the one before the first snap) and the frame the snap gave.
    ZoomMemory snapMemory_{[this](const AXElement& window) { return !accessor_->frame(window); }};
};

} // namespace gridmere
