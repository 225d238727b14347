#include "ui/SnapAssistController.hpp"

#include "core/ScreenGeometry.hpp"

#include <algorithm>

namespace gridmere {

// --- SnapAssistPanel -------------------------------------------------------------------

bool SnapAssistPanel::keyDown(const KeyEvent& event) const {
    if (event.keyCode != keycode::escape)
        return false;
    if (onEscape)
        onEscape();
    return true;
}

void SnapAssistPanel::cancelOperation() const {
    if (onEscape)
        onEscape();
}

// --- SnapAssistController --------------------------------------------------------------

std::shared_ptr<SnapAssistController>
SnapAssistController::create(Platform& platform, std::shared_ptr<WindowScanner> scanner) {
    return std::shared_ptr<SnapAssistController>(
        new SnapAssistController(platform, std::move(scanner)));
}

SnapAssistController::~SnapAssistController() {
    end();
}

void SnapAssistController::begin(const SnapLayout& layout, int filledZone, const Screen& screen,
                                 std::vector<ManagedWindow> candidates, OnPick onPick) {
    end();
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const Rect visible = geometry.visibleFrameAX(screen);
    const auto remaining = snapassist::remainingZones(layout.zones.size(), filledZone);
    if (remaining.empty())
        return;
    onPick_ = std::move(onPick);
    isActive_ = true;

    std::weak_ptr<SnapAssistController> weak = weak_from_this();
    for (const int z : remaining) {
        const Rect frameAX =
            LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(z)], visible);
        auto model = std::make_shared<SnapAssistZoneModel>(candidates);
        const Rect r = geometry.cocoaRectFromAX(frameAX);
        auto panel =
            SnapAssistPanel::make(platform_.panels, r, styleMask, BackingStore::buffered, false);
        Panel& window = panel->panel();
        setUpFloatingPanel(window, {level, collectionBehavior, false});
        panel->onEscape = [weak] {
            if (auto self = weak.lock())
                self->end();
        };
        auto view = SnapAssistView::create(
            platform_, scanner_, model, z + 1,
            [weak, z](const ManagedWindow& picked) {
                if (auto self = weak.lock())
                    self->picked(picked, z);
            },
            [weak] {
                if (auto self = weak.lock())
                    self->end();
            });
        view->setFrame({0, 0, r.absWidth(), r.absHeight()});
        window.setContentView(view);
        // Whatever size the content asked for, the panel covers the zone exactly.
        window.setFrame(r);
        window.setAlphaValue(0);
        window.orderFrontRegardless();
        window.animateAlpha(1, {fadeInDuration, TimingFunctionName::defaultTiming});
        view->show();
        entries_.push_back({z, frameAX, std::move(panel), std::move(model), std::move(view)});
    }
    if (!entries_.empty())
        entries_.front().panel->panel().makeKeyWindow();

    // The system runs monitor handlers on the main thread, so they act directly. They see
    // only events bound for other applications: clicks in these panels never reach them.
    Events& events = platform_.events;
    globalMouseMonitor_ = events.addGlobalMonitor(eventmask::mouseDowns, [weak](EventRef) {
        if (auto self = weak.lock())
            self->end();
    });
    globalKeyMonitor_ =
        events.addGlobalMonitor(eventmask::keyDown, [weak, &events](EventRef event) {
            if (events.eventGetKeyCode(event) != keycode::escape)
                return;
            if (auto self = weak.lock())
                self->end();
        });
}

void SnapAssistController::picked(const ManagedWindow& window, int zone) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [zone](const ZoneEntry& e) { return e.zoneIndex == zone; });
    if (it == entries_.end())
        return;
    ZoneEntry entry = std::move(*it);
    entries_.erase(it);
    const OnPick onPick = onPick_;
    close(entry);
    for (auto& other : entries_)
        other.model->removeWindow(window.id);
    if (onPick)
        onPick(window, entry.frameAX);
    if (!entries_.empty())
        entries_.front().panel->panel().makeKeyWindow();
    else
        end();
}

void SnapAssistController::close(ZoneEntry& entry) {
    entry.view->hide();
    entry.model->setCandidates({});
    entry.panel->onEscape = nullptr;
    entry.panel->panel().orderOut();
    entry.panel->panel().setContentView(nullptr);
}

void SnapAssistController::end() {
    if (!isActive_ && entries_.empty())
        return;
    globalMouseMonitor_.reset();
    globalKeyMonitor_.reset();
    // Closing may run view code that calls back here; work on a list of our own.
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& entry : entries)
        close(entry);
    onPick_ = nullptr;
    isActive_ = false;
}

std::vector<SnapAssistZoneState> SnapAssistController::zones() const {
    std::vector<SnapAssistZoneState> states;
    for (const auto& e : entries_) {
        const Panel& panel = e.panel->panel();
        states.push_back({e.zoneIndex, e.frameAX, e.model->candidates(), e.view->tileStates(),
                          panel.isKeyWindow(), panel.alphaValue(), e.view->scrollOffset()});
    }
    return states;
}

} // namespace gridmere
