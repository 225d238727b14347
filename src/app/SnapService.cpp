#include "app/SnapService.hpp"

#include "accessibility/WindowListRecords.hpp"
#include "core/ManagedWindow.hpp"
#include "core/PacedWork.hpp"
#include "core/ScreenGeometry.hpp"
#include "core/UnicodeText.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace gridmere {

std::shared_ptr<SnapService> SnapService::create(Platform& platform,
                                                 std::shared_ptr<WindowAccessor> accessor,
                                                 std::shared_ptr<LayoutPopoverController> popover,
                                                 std::shared_ptr<SnapAssistController> assist) {
    return std::shared_ptr<SnapService>(
        new SnapService(platform, std::move(accessor), std::move(popover), std::move(assist)));
}

SnapService::SnapService(Platform& platform, std::shared_ptr<WindowAccessor> accessor,
                         std::shared_ptr<LayoutPopoverController> popover,
                         std::shared_ptr<SnapAssistController> assist)
    : platform_(platform), accessor_(std::move(accessor)), popover_(std::move(popover)),
      assist_(std::move(assist)),
      userLayouts_(platform.fileSystem, platform.log, platform.runLoop) {
    refreshLayouts();
}

void SnapService::refreshLayouts() {
    if (!userLayouts_.refresh() && !layouts_.empty())
        return;
    layouts_ = LayoutCatalog::all();
    const auto& own = userLayouts_.layouts();
    layouts_.insert(layouts_.end(), own.begin(), own.end());
}

int SnapService::gap() {
    const auto value = platform_.preferences.object(gapKey);
    if (!value)
        return 0;
    const auto points = value->asNumber();
    // Whole points, so that zone edges stay on whole points.
    if (points && *points >= 0 && *points <= maxGap)
        return static_cast<int>(std::round(*points));
    if (loggedBadGap_ != value) {
        loggedBadGap_ = value;
        platform_.log.nslog(std::string("Gridmere: ") + gapKey +
                            (points ? " is out of range (0 to 64 points)" : " is not a number") +
                            "; no gap is used");
    }
    return 0;
}

const SnapLayout* SnapService::layout(std::string_view id) const {
    const auto it = std::find_if(layouts_.begin(), layouts_.end(),
                                 [id](const SnapLayout& layout) { return layout.id == id; });
    return it == layouts_.end() ? nullptr : &*it;
}

namespace {

// The frame of the window's green button: the full-screen button where the window has
// one, else the zoom button, as the hover monitor finds it.
std::optional<Rect> greenButtonFrame(Accessibility& accessibility, const AXElement& window) {
    for (const char* name : {ax::fullScreenButton, ax::zoomButton}) {
        const AXElement button = axread::element(accessibility, window, name);
        if (!button)
            continue;
        if (const auto frame = axread::frame(accessibility, button))
            return frame;
    }
    return std::nullopt;
}

bool near(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.minX() - b.minX()) <= tolerance &&
           std::abs(a.minY() - b.minY()) <= tolerance && std::abs(a.width - b.width) <= tolerance &&
           std::abs(a.height - b.height) <= tolerance;
}

} // namespace

std::vector<SnapLayout> SnapService::layoutsOn(Size screenSize) const {
    std::vector<SnapLayout> shown;
    shown.reserve(layouts_.size());
    for (const auto& layout : layouts_)
        shown.push_back(LayoutCatalog::onScreen(layout, screenSize));
    return shown;
}

Size SnapService::miniatureSizeOn(Size screenSize) {
    return LayoutMiniatureView::sizeFor(screenSize);
}

Rect SnapService::zoneFrame(const SnapLayout& chosen, int zone, const Screen& screen) {
    const SnapLayout layout = LayoutCatalog::onScreen(chosen, screen.frame.size());
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    return LayoutCatalog::frame(layout.zones.at(static_cast<std::size_t>(zone)),
                                geometry.visibleFrameAX(screen), gap());
}

void SnapService::showPicker(const Rect& buttonFrame, const AXElement& window,
                             LayoutPopoverController::ButtonStillThere buttonStillThere,
                             PopoverOpening opening) {
    refreshLayouts();
    // The miniatures take the shape of the screen under the button, and the built-in
    // layouts that screen's orientation.
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const auto screen = geometry.screenForWindowAt(buttonFrame.center());
    std::vector<SnapLayout> shown = screen ? layoutsOn(screen->frame.size()) : layouts_;
    const Size miniature =
        screen ? miniatureSizeOn(screen->frame.size()) : LayoutMiniatureView::defaultSize;
    // The window is held for as long as the popover may report a choice; the service is
    // not.
    popover_->show(
        buttonFrame, std::move(shown),
        weakly(weak_from_this(), [window](SnapService& self, const SnapLayout& layout,
                                          int zone) { self.snap(window, layout, zone); }),
        std::move(buttonStillThere), opening, miniature);
}

void SnapService::showPickerFor(const AXElement& window) {
    if (const auto button = greenButtonFrame(platform_.accessibility, window))
        showPicker(*button, window);
}

void SnapService::showKeyboardPickerFor(const AXElement& window) {
    auto anchor = greenButtonFrame(platform_.accessibility, window);
    if (!anchor) {
        const auto frame = accessor_->frame(window);
        if (!frame)
            return;
        anchor = Rect{frame->midX(), frame->minY(), 0, titleBarHeight};
    }
    // The popover stays while its window is where it was: one that closes or moves away
    // leaves it offering layouts for nothing.
    std::weak_ptr<WindowAccessor> weakAccessor = accessor_;
    const auto opened = accessor_->frame(window);
    showPicker(
        *anchor, window,
        [weakAccessor, window, opened] {
            auto accessor = weakAccessor.lock();
            if (!accessor || !opened)
                return true;
            const auto now = accessor->frame(window);
            return now && near(*now, *opened, zoneTolerance);
        },
        PopoverOpening::keyboard);
}

void SnapService::buttonExited() {
    // A pointer that went from the button into the popover keeps it; one opened from the
    // keyboard stays wherever the pointer goes.
    if (!popover_->isPointerInside() && !popover_->openedByKeyboard())
        popover_->hide();
}

bool SnapService::isPointerInsidePicker() const {
    return popover_->isPointerInside();
}

void SnapService::snap(const AXElement& window, const SnapLayout& chosen, int zone) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= chosen.zones.size())
        return;
    withFrame(window, [weak = weak_from_this(), window, chosen, zone](const Rect& current) {
        auto self = weak.lock();
        if (!self)
            return;
        const ScreenGeometry geometry(self->platform_.screens, self->platform_.displays);
        if (const auto screen = geometry.screenForWindowAt(current.center()))
            self->snapOn(window, current, chosen, zone, *screen);
    });
}

void SnapService::snap(const AXElement& window, const SnapLayout& layout, int zone,
                       const Screen& screen) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= layout.zones.size())
        return;
    withFrame(window, [weak = weak_from_this(), window, layout, zone, screen](const Rect& current) {
        if (auto self = weak.lock())
            self->snapOn(window, current, layout, zone, screen);
    });
}

void SnapService::withFrame(const AXElement& window, std::function<void(const Rect&)> then) {
    // The read is the snap's first steps: the move that follows shares the budget of the
    // piece it ends in.
    const std::uint64_t id = nextPlacement_++;
    placements_.try_emplace(id);
    auto read = accessor_->readFrame(
        window, [weak = weak_from_this(), id, then = std::move(then)](std::optional<Rect> current) {
            auto self = weak.lock();
            if (!self)
                return;
            self->placements_.erase(id);
            if (current)
                then(*current);
        });
    if (auto work = placements_.find(id); work != placements_.end())
        work->second.search = std::move(read);
}

void SnapService::snapOn(const AXElement& window, const Rect& current, const SnapLayout& chosen,
                         int zone, const Screen& screen) {
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    // The screen decides the orientation, also for a layout the popover showed for the
    // screen under the button (the two differ only for a window across displays).
    const SnapLayout layout = LayoutCatalog::onScreen(chosen, screen.frame.size());
    const int gapPoints = gap();
    const Rect target = LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(zone)],
                                             geometry.visibleFrameAX(screen), gapPoints);
    // A Snap Assist under way offers zones of the layout the window was in before; with the
    // window in a new layout (Fill included) it no longer fits what is on screen.
    assist_->end();
    snapCandidates_ = std::make_shared<const std::vector<ManagedWindow>>();
    // An earlier snap of this window still under way would fight this one over its frame.
    std::erase_if(placements_, [&](const auto& entry) {
        return entry.second.window && axEqual(entry.second.window, window);
    });
    const std::uint64_t snap = nextPlacement_++;
    latestSnap_ = snap;
    placements_.try_emplace(snap);
    placeInPieces(snap, window, current, target,
                  [weak = weak_from_this(), snap, window, layout, zone, screen, target,
                   gapPoints](std::optional<Rect> took) {
                      if (auto self = weak.lock())
                          self->snapped(snap, window, layout, zone, screen, took.value_or(target),
                                        gapPoints);
                  });
}

void SnapService::snapped(std::uint64_t snap, const AXElement& window, const SnapLayout& layout,
                          int zone, const Screen& screen, const Rect& placed, int gapPoints) {
    remember(window, SnappedZone{layout.id, zone, placed});
    // Snap Assist belongs to the last snap only: a later one has ended it, or will begin it.
    if (snap != latestSnap_ || layout.zones.size() < 2)
        return;

    // The candidates come from the window list, which answers at once: asking every
    // application for its windows would keep Snap Assist (and everything else) waiting for
    // the slowest of them. A window is asked for only when it is picked.
    auto listed = listedWindows(platform_);
    if (!listed)
        return;
    // The snapped window is the one of its application now where the move put it (it was
    // brought to the front, so the first such record).
    const auto pid = platform_.accessibility.getPid(window);
    const auto snappedRecord =
        std::find_if(listed->begin(), listed->end(), [&](const ListedWindow& w) {
            return pid.error == AXError::success && w.pid == pid.pid &&
                   w.bounds.equalWithin(placed, windowMatchTolerance);
        });
    // Snap Assist follows the snapped window by its number, when the list shows it.
    const auto snappedNumber = snappedRecord != listed->end()
                                   ? std::optional<std::uint32_t>(snappedRecord->id)
                                   : std::nullopt;
    std::vector<ManagedWindow> candidates;
    candidates.reserve(listed->size());
    for (const auto& w : *listed)
        if (w.id != snappedNumber)
            // Names are cleaned here, where they enter, as enumeration does.
            candidates.push_back(
                ManagedWindow{w.id, w.pid, validUTF8(w.owner), validUTF8(w.name), w.bounds});
    if (candidates.empty())
        return;
    snapCandidates_ = std::make_shared<const std::vector<ManagedWindow>>(candidates);
    std::weak_ptr<SnapService> weak = weak_from_this();
    assist_->begin(
        layout, zone, screen, std::move(candidates),
        [weak](const ManagedWindow& picked, const Rect& frame) {
            if (auto self = weak.lock())
                self->placePicked(picked, frame);
        },
        snappedNumber, gapPoints);
}

void SnapService::placePicked(const ManagedWindow& picked, const Rect& frame) {
    // Found now, by the frame the list showed: one application is asked, for this window
    // alone, and the window is moved and read back, one call at a time with the run loop
    // turning between them. One that moved or closed since is left alone. Picks in quick
    // succession are each carried out.
    const std::uint64_t pick = nextPlacement_++;
    placements_.try_emplace(pick);
    auto search = accessor_->findWindowElement(
        picked, [weak = weak_from_this(), pick, from = picked.frame, frame](AXElement element) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!element) {
                self->placements_.erase(pick);
                return;
            }
            self->placeInPieces(pick, element, from, frame, [](std::optional<Rect>) {});
        });
    // Each phase's handle has a slot of its own: a phase that ends at once starts the next
    // one (or ends the placement) before its own handle is stored.
    if (auto work = placements_.find(pick); work != placements_.end())
        work->second.search = std::move(search);
}

void SnapService::placeInPieces(std::uint64_t id, const AXElement& window, const Rect& current,
                                const Rect& target, std::function<void(std::optional<Rect>)> done) {
    if (auto work = placements_.find(id); work != placements_.end())
        work->second.window = window;
    const Rect original = leave(window, current, target);
    auto move = accessor_->setFrames({{window, target}}, [weak = weak_from_this(), id, window,
                                                          original, target,
                                                          done = std::move(done)]() mutable {
        auto self = weak.lock();
        if (!self)
            return;
        // Raised, then read back (see place), a step each.
        auto raise = PacedWork::run(self->platform_.runLoop, [weak, id, window, original, target,
                                                              done = std::move(done)]() mutable {
            auto self = weak.lock();
            if (!self)
                return false;
            self->raise(window);
            auto readBack = self->accessor_->readFrame(
                window, [weak, id, window, original, target,
                         done = std::move(done)](std::optional<Rect> taken) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->snapMemory_.remember(window, {original, taken.value_or(target)});
                    // Ended before `done`, which may start another placement.
                    self->placements_.erase(id);
                    done(taken);
                });
            if (auto work = self->placements_.find(id); work != self->placements_.end())
                work->second.readBack = std::move(readBack);
            return false;
        });
        if (auto work = self->placements_.find(id); work != self->placements_.end())
            work->second.raise = std::move(raise);
    });
    if (auto work = placements_.find(id); work != placements_.end())
        work->second.move = std::move(move);
}

void SnapService::move(const AXElement& window, Direction direction) {
    const auto current = accessor_->frame(window);
    if (!current)
        return;
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const auto screens = platform_.screens.screens();
    std::vector<Rect> visible;
    visible.reserve(screens.size());
    for (const auto& screen : screens)
        visible.push_back(geometry.visibleFrameAX(screen));

    const auto* zone = snapped_.find(window);
    if (zone && !near(*current, zone->frame, zoneTolerance)) {
        // Moved or resized away by the user: what Gridmere knew of it no longer holds.
        snapped_.erase(window);
        zone = nullptr;
    }
    if (zone) {
        const SnapLayout* inLayout = layout(zone->layout);
        const auto on = std::find_if(visible.begin(), visible.end(), [&](const Rect& v) {
            return v.contains(zone->frame.center());
        });
        if (!inLayout || on == visible.end())
            return;
        const auto next = nextZone(*inLayout, zone->zone, visible,
                                   static_cast<std::size_t>(on - visible.begin()), direction);
        if (!next)
            return;
        assist_->end();
        const auto took = place(window, *current, next->frame);
        remember(window, SnappedZone{inLayout->id, next->zone, took.value_or(next->frame)});
        return;
    }

    const auto screen = geometry.screenForWindowAt(current->center());
    if (!screen)
        return;
    const Rect v = geometry.visibleFrameAX(*screen);
    switch (direction) {
    case Direction::left:
    case Direction::right: {
        // Into a half, which from then on is a zone like any other: the next arrow goes
        // on from it.
        const SnapLayout* halves = LayoutCatalog::find("halves");
        if (!halves)
            return;
        const int half = direction == Direction::left ? 0 : 1;
        const Rect target = LayoutCatalog::frame(halves->zones[static_cast<std::size_t>(half)], v);
        assist_->end();
        const auto took = place(window, *current, target);
        remember(window, SnappedZone{halves->id, half, took.value_or(target)});
        return;
    }
    case Direction::up:
        assist_->end();
        (void)place(window, *current, v);
        return;
    case Direction::down: {
        const Rect* before = before_.find(window);
        if (!before || near(*before, *current, zoneTolerance))
            return;
        const Rect target = *before;
        // Back where it was: that frame is spent, so a second arrow down does not undo it.
        before_.erase(window);
        assist_->end();
        accessor_->setFrame(window, target);
        raise(window);
        return;
    }
    }
}

std::optional<SnapService::SnappedZone> SnapService::snappedZone(const AXElement& window) {
    const auto* zone = snapped_.find(window);
    if (!zone)
        return std::nullopt;
    const auto current = accessor_->frame(window);
    if (!current || !near(*current, zone->frame, zoneTolerance)) {
        snapped_.erase(window);
        return std::nullopt;
    }
    return *zone;
}

Rect SnapService::leave(const AXElement& window, const Rect& current, const Rect& target) {
    // A window already there keeps the frame it had before, so an arrow that changes
    // nothing does not lose the way back.
    if (!near(current, target, zoneTolerance))
        before_.set(window, current);
    // A window moved from one zone to another keeps the size it had before the first: the
    // zone it leaves was never its own size.
    Rect original = current;
    if (const auto* saved = snapMemory_.find(window);
        saved && saved->zoomedFrame.size() == current.size())
        original = saved->frame;
    return original;
}

std::optional<Rect> SnapService::place(const AXElement& window, const Rect& current,
                                       const Rect& target) {
    const Rect original = leave(window, current, target);
    accessor_->setFrame(window, target);
    raise(window);
    // Read back: an application that keeps to size steps or limits of its own takes another
    // frame than the zone's, and that is the size a later drag compares with.
    const auto taken = accessor_->frame(window);
    snapMemory_.remember(window, {original, taken.value_or(target)});
    return taken;
}

void SnapService::remember(const AXElement& window, std::optional<SnappedZone> zone) {
    if (zone)
        snapped_.set(window, std::move(*zone));
    else
        snapped_.erase(window);
}

template <class T> T* SnapService::WindowMemory<T>::find(const AXElement& window) {
    for (auto& [element, value] : entries)
        if (axEqual(element, window))
            return &value;
    return nullptr;
}

template <class T> void SnapService::WindowMemory<T>::set(const AXElement& window, T value) {
    if (T* held = find(window)) {
        *held = std::move(value);
        return;
    }
    // The oldest goes first: a window snapped long ago and never touched since is the
    // least likely to be moved by an arrow next.
    if (entries.size() >= memoryCapacity)
        entries.erase(entries.begin());
    entries.emplace_back(window, std::move(value));
}

template <class T> void SnapService::WindowMemory<T>::erase(const AXElement& window) {
    std::erase_if(entries, [&](const auto& entry) { return axEqual(entry.first, window); });
}

std::optional<Rect> SnapService::takePreSnapFrame(const AXElement& window, const Rect& current) {
    const auto* saved = snapMemory_.find(window);
    if (!saved)
        return std::nullopt;
    const ZoomMemory::Saved found = *saved;
    snapMemory_.forget(window);
    // Resized since the snap (by its corner, by the application, by True Zoom): the size it
    // has is the one the user wants now.
    if (current.size() != found.zoomedFrame.size())
        return std::nullopt;
    return found.frame;
}

void SnapService::raise(const AXElement& window) {
    // A window placed into a zone is brought forward, so the layout shows as it is filled
    // rather than under whatever covered the zone before. The outcome is not examined: a
    // window that stays behind is still where it belongs.
    (void)platform_.accessibility.performAction(window, ax::actionRaise);
}

} // namespace gridmere
