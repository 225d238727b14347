#pragma once

#include "accessibility/WindowAccessor.hpp"
#include "accessibility/ZoomMemory.hpp"
#include "core/Layout.hpp"
#include "core/UserLayouts.hpp"
#include "core/WindowPlacing.hpp"
#include "core/ZoneNavigation.hpp"
#include "platform/Platform.hpp"
#include "ui/LayoutPopoverController.hpp"
#include "ui/SnapAssistController.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace gridmere {

// Snapping a window into a layout, from the layouts on offer to the last pick: the popover
// on a hovered green button, a chosen zone moved into, and Snap Assist offering the other
// windows for the zones left. The coordinator owns it and decides when it is asked (the
// hover switch is the coordinator's); the popover and Snap Assist controllers are shared
// with the coordinator. Main thread only.
//
// The layouts on offer are the six built-in ones followed by the user's own (layouts.json,
// UserLayouts), so the popover, scripts and actions see one list. A built-in layout is
// turned for a screen taller than it is wide wherever it is used; a user's layout is used
// as written. Snapped windows keep the "gridmere.gap" setting's space around them.
class SnapService : public std::enable_shared_from_this<SnapService> {
public:
    static std::shared_ptr<SnapService> create(Platform& platform,
                                               std::shared_ptr<WindowAccessor> accessor,
                                               std::shared_ptr<LayoutPopoverController> popover,
                                               std::shared_ptr<SnapAssistController> assist);
    SnapService(const SnapService&) = delete;
    SnapService& operator=(const SnapService&) = delete;

    static constexpr const char* gapKey = "gridmere.gap";
    static constexpr int maxGap = 64; // points

    // The layouts offered, in the order the popover shows them, as written (a built-in
    // one in its landscape form): as read at start or when the popover last opened.
    const std::vector<SnapLayout>& layouts() const { return layouts_; }
    // The offered layout with that id, or null.
    const SnapLayout* layout(std::string_view id) const;
    // The layouts as a screen of that size offers them (the built-in ones turned on a tall
    // screen), and the size of their miniatures there.
    std::vector<SnapLayout> layoutsOn(Size screenSize) const;
    static Size miniatureSizeOn(Size screenSize);
    // Where zone `zone` of the layout, turned for the screen, puts a window on it: the
    // zone's share of the visible frame, inset by the gap setting.
    Rect zoneFrame(const SnapLayout& layout, int zone, const Screen& screen);

    // Shows the layouts below the green button at `buttonFrame` (accessibility
    // coordinates); a zone chosen there snaps `window` into it. `buttonStillThere`, if
    // given, is asked while the popover is up, and its popover goes once it says no.
    void showPicker(const Rect& buttonFrame, const AXElement& window,
                    LayoutPopoverController::ButtonStillThere buttonStillThere = {},
                    PopoverOpening opening = PopoverOpening::hover);
    // Shows the layouts below the window's green button, as a hover on it would; nothing
    // when the window has no green button whose frame can be read.
    void showPickerFor(const AXElement& window);
    // Shows the layouts for the window from the keyboard: numbered, taking keys, below its
    // green button, or centred under the middle of its title bar when it has none.
    void showKeyboardPickerFor(const AXElement& window);
    // The pointer left the green button: the popover goes unless the pointer went into it.
    void buttonExited();
    // Whether the pointer is over the popover or the button it belongs to.
    bool isPointerInsidePicker() const;

    // Moves the window into zone `zone` of `layout` on its screen; for layouts of two or
    // more zones the other windows become Snap Assist's candidates. The window is read,
    // moved, raised and read back a call a step, the run loop turning between steps once
    // a turn's budget is used (core/PacedWork), so a slow application holds the main
    // thread no longer than a pick does; Snap Assist shows when the window is in its zone.
    // An application that answers at once is done before this returns.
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
    // The candidates of the last snap, as the window list showed them, kept for Snap Assist.
    const std::vector<ManagedWindow>& snapCandidates() const { return *snapCandidates_; }

    // An arrow key for the window: into the zone that way of the layout Gridmere last
    // snapped it into (on to the next display past the last zone), or, for a window not in
    // such a zone (never snapped, or moved or resized away since), left and right to that
    // half of its screen, up to the whole visible frame and down back to the frame it had
    // before Gridmere last moved it. Nothing when there is nothing that way.
    void move(const AXElement& window, Direction direction);

    // What Gridmere remembers of a window it snapped: the layout and zone, and the frame
    // the window took there (as read back, so an application that rounds its size still
    // counts as in the zone).
    struct SnappedZone {
        std::string layout;
        int zone = 0;
        Rect frame;
    };
    // The zone the window is still in, if Gridmere put it there; none once it has been
    // moved or resized away (and then it is forgotten).
    std::optional<SnappedZone> snappedZone(const AXElement& window);
    // How many windows' snaps and earlier frames are remembered at most.
    static constexpr std::size_t memoryCapacity = 64;
    // How far a window may be from its zone's frame and still be in it.
    static constexpr double zoneTolerance = 1;
    // How far the window list's bounds of a window may be from the frame accessibility
    // gave it and still be that window (the two are read at different moments).
    static constexpr double windowMatchTolerance = 3;

private:
    SnapService(Platform& platform, std::shared_ptr<WindowAccessor> accessor,
                std::shared_ptr<LayoutPopoverController> popover,
                std::shared_ptr<SnapAssistController> assist);

    // The snap of a window whose frame is `current` into a zone of `screen`.
    void snapOn(const AXElement& window, const Rect& current, const SnapLayout& layout, int zone,
                const Screen& screen);
    // Finds the window Snap Assist offered and picked, and places it into the zone's frame
    // as place() does, in pieces the run loop turns between.
    void placePicked(const ManagedWindow& picked, const Rect& frame);
    // Reads the window's frame, as a step the run loop may turn after, then calls `then`
    // with it (not when it cannot be read).
    void withFrame(const AXElement& window, std::function<void(const Rect&)> then);
    // Moves the window to `target`, raises it and reads it back as place() does, a call a
    // step with the run loop turning between them, under the placement `id` (an entry of
    // placements_, which the move ends); `done` then gets the frame taken, if read.
    void placeInPieces(std::uint64_t id, const AXElement& window, const Rect& current,
                       const Rect& target, std::function<void(std::optional<Rect>)> done);
    // A snap's window is in its zone, at `placed`: remembered there, and the last snap
    // into a layout of several zones offers the rest to Snap Assist.
    void snapped(std::uint64_t snap, const AXElement& window, const SnapLayout& layout, int zone,
                 const Screen& screen, const Rect& placed, int gapPoints);
    // What place() remembers before the move: the frame the window leaves; returns the
    // frame it had before its first zone.
    Rect leave(const AXElement& window, const Rect& current, const Rect& target);
    // Brings a window that was snapped or picked into a zone to the front.
    void raise(const AXElement& window);
    // Moves the window to `target` for the keyboard, a snap or a pick and raises it,
    // remembering the frame it leaves and, for a later drag out of the zone, the size before
    // its first zone and the frame it took (an application may keep it from the exact
    // target); the frame it took, if it can be read.
    std::optional<Rect> place(const AXElement& window, const Rect& current, const Rect& target);
    // Remembers (or, with none, forgets) the zone the window was snapped into.
    void remember(const AXElement& window, std::optional<SnappedZone> zone);

    // Per window, oldest first, at most memoryCapacity of each. Few entries, so a list
    // searched with the elements' own equality serves.
    template <class T> struct WindowMemory {
        std::vector<std::pair<AXElement, T>> entries;
        T* find(const AXElement& window);
        void set(const AXElement& window, T value);
        void erase(const AXElement& window);
    };
    // Reads layouts.json again if it changed, and the list on offer with it.
    void refreshLayouts();
    // The "gridmere.gap" setting, read at each snap: a whole number of points from 0 to 64.
    // Anything else reads as 0, and the log says so once for each value it meets.
    int gap();

    Platform& platform_;
    std::shared_ptr<WindowAccessor> accessor_;
    std::shared_ptr<LayoutPopoverController> popover_;
    std::shared_ptr<SnapAssistController> assist_;
    UserLayouts userLayouts_;
    std::vector<SnapLayout> layouts_;
    // The unusable gap setting logged last, so that each snap does not say it again.
    std::optional<PlistValue> loggedBadGap_;
    // Never null.
    std::shared_ptr<const std::vector<ManagedWindow>> snapCandidates_ =
        std::make_shared<const std::vector<ManagedWindow>>();
    // The snaps and picks under way: the read of a snapped window's frame or the search for
    // a picked window, the window once known, its move, its raise and reading back. Dropping an
    // entry stops its work.
    struct PlacementWork {
        Registration search;
        AXElement window;
        Registration move, raise, readBack;
    };
    std::map<std::uint64_t, PlacementWork> placements_;
    std::uint64_t nextPlacement_ = 0;
    // The last snap begun: only it may offer Snap Assist.
    std::uint64_t latestSnap_ = 0;
    WindowMemory<SnappedZone> snapped_;
    // The frame each window had before Gridmere last moved it.
    WindowMemory<Rect> before_;
    // The bookkeeping True Zoom keeps of its windows, for windows in zones: the frame to go
    // back to (the one before the first snap) and the frame the snap gave.
    ZoomMemory snapMemory_{[this](const AXElement& window) { return !accessor_->frame(window); }};
};

} // namespace gridmere
