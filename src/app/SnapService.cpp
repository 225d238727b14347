#include "app/SnapService.hpp"

#include "core/ScreenGeometry.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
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
      assist_(std::move(assist)), layouts_(LayoutCatalog::all()) {}

const SnapLayout* SnapService::layout(std::string_view id) const {
    const auto it = std::find_if(layouts_.begin(), layouts_.end(),
                                 [id](const SnapLayout& layout) { return layout.id == id; });
    return it == layouts_.end() ? nullptr : &*it;
}

void SnapService::showPicker(const Rect& buttonFrame, const AXElement& window,
                             LayoutPopoverController::ButtonStillThere buttonStillThere) {
    // The window is held for as long as the popover may report a choice; the service is
    // not.
    popover_->show(
        buttonFrame, layouts_,
        weakly(weak_from_this(), [window](SnapService& self, const SnapLayout& layout,
                                          int zone) { self.snap(window, layout, zone); }),
        std::move(buttonStillThere));
}

void SnapService::showPickerFor(const AXElement& window) {
    // The button the hover monitor would find: the full-screen button where the window
    // has one, else the zoom button.
    for (const char* name : {ax::fullScreenButton, ax::zoomButton}) {
        const AXElement button = axread::element(platform_.accessibility, window, name);
        if (!button)
            continue;
        if (const auto frame = axread::frame(platform_.accessibility, button)) {
            showPicker(*frame, window);
            return;
        }
    }
}

void SnapService::buttonExited() {
    // A pointer that went from the button into the popover keeps it.
    if (!popover_->isPointerInside())
        popover_->hide();
}

bool SnapService::isPointerInsidePicker() const {
    return popover_->isPointerInside();
}

void SnapService::snap(const AXElement& window, const SnapLayout& layout, int zone) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= layout.zones.size())
        return;
    const auto current = accessor_->frame(window);
    if (!current)
        return;

    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const auto screen = geometry.screenForWindowAt(current->center());
    if (!screen)
        return;
    snapOn(window, *current, layout, zone, *screen);
}

void SnapService::snap(const AXElement& window, const SnapLayout& layout, int zone,
                       const Screen& screen) {
    if (zone < 0 || static_cast<std::size_t>(zone) >= layout.zones.size())
        return;
    if (const auto current = accessor_->frame(window))
        snapOn(window, *current, layout, zone, screen);
}

void SnapService::snapOn(const AXElement& window, const Rect& current, const SnapLayout& layout,
                         int zone, const Screen& screen) {
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const Rect target = LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(zone)],
                                             geometry.visibleFrameAX(screen));
    // A Snap Assist under way offers zones of the layout the window was in before; with the
    // window in a new layout (Fill included) it no longer fits what is on screen.
    assist_->end();
    place(window, current, target);
    raise(window);

    snapCandidates_ = std::make_shared<const std::vector<PlacedWindow>>();
    if (layout.zones.size() < 2)
        return;

    // Listed once, right after the move, so the elements kept here are the ones a pick
    // will move later.
    const std::int32_t ownPid = platform_.workspace.ownProcessId();
    auto windows = accessor_->allWindows();
    const auto snapped = std::find_if(windows.begin(), windows.end(), [&](const PlacedWindow& p) {
        return axEqual(p.element, window);
    });
    // Snap Assist follows the snapped window by its number, when the listing found it.
    const auto snappedNumber =
        snapped != windows.end() ? std::optional<std::uint32_t>(snapped->window.id) : std::nullopt;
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
    std::weak_ptr<SnapService> weak = weak_from_this();
    assist_->begin(
        layout, zone, screen, std::move(candidates),
        [weak, pairs](const ManagedWindow& picked, const Rect& frame) {
            auto self = weak.lock();
            if (!self)
                return;
            const auto it =
                std::find_if(pairs->begin(), pairs->end(), [&](const PlacedWindow& placed) {
                    return placed.window.id == picked.id;
                });
            if (it == pairs->end())
                return;
            self->place(it->element, it->window.frame, frame);
            self->raise(it->element);
        },
        snappedNumber);
}

void SnapService::place(const AXElement& window, const Rect& before, const Rect& target) {
    // A window moved from one zone to another keeps the size it had before the first: the
    // zone it leaves was never its own size.
    Rect original = before;
    if (const auto* saved = snapMemory_.find(window);
        saved && saved->zoomedFrame.size() == before.size())
        original = saved->frame;
    accessor_->setFrame(window, target);
    // Read back: an application that keeps to size steps or limits of its own takes another
    // frame than the zone's, and that is the size a later drag compares with.
    const Rect taken = accessor_->frame(window).value_or(target);
    snapMemory_.remember(window, {original, taken});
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
