#include "ui/SnapAssistController.hpp"

#include "core/ScreenGeometry.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
#include <unordered_set>

namespace gridmere {

namespace {

// The numbers of the windows on screen now, from the system window list; none when the
// system gave no list. A record without a usable number names no window.
std::optional<std::unordered_set<std::uint32_t>> windowsOnScreen(WindowList& windowList) {
    const auto info = windowList.copyWindowInfo(windowlist::optionOnScreenOnly |
                                                    windowlist::optionExcludeDesktopElements,
                                                windowlist::nullWindowID);
    const auto* records = info ? info->asArray() : nullptr;
    if (!records)
        return std::nullopt;
    std::unordered_set<std::uint32_t> numbers;
    numbers.reserve(records->size());
    for (const PlistValue& record : *records)
        if (const PlistValue* number = record.find(windowlist::keyNumber))
            if (const auto n = number->asUInt32())
                numbers.insert(*n);
    return numbers;
}

} // namespace

// --- SnapAssistPanel -------------------------------------------------------------------

bool SnapAssistPanel::keyDown(const KeyEvent& event) const {
    std::function<void()> handler; // a copy: the handler may close this panel
    if (event.keyCode == keycode::escape)
        handler = onEscape;
    else if (event.keyCode == keycode::tab)
        handler = onNextZone;
    else
        return false;
    if (handler)
        handler();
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
                                 std::vector<ManagedWindow> candidates, OnPick onPick,
                                 std::optional<std::uint32_t> snappedWindow, int gap) {
    end();
    const ScreenGeometry geometry(platform_.screens, platform_.displays);
    const Rect visible = geometry.visibleFrameAX(screen);
    const auto remaining = snapassist::remainingZones(layout.zones.size(), filledZone);
    if (remaining.empty())
        return;
    onPick_ = std::move(onPick);
    isActive_ = true;
    display_ = ScreenGeometry::screenNumber(screen);
    visibleFrameAX_ = visible;
    snappedWindow_ = snappedWindow;

    std::weak_ptr<SnapAssistController> weak = weak_from_this();
    for (const int z : remaining) {
        const Rect frameAX =
            LayoutCatalog::frame(layout.zones[static_cast<std::size_t>(z)], visible, gap);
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
        panel->onNextZone = [weak] {
            if (auto self = weak.lock())
                self->nextZone();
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
        focusZone(0);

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
    watchDesktop();
}

void SnapAssistController::watchDesktop() {
    std::weak_ptr<SnapAssistController> weak = weak_from_this();
    RunLoop& runLoop = platform_.runLoop;
    // The callback may come on any thread: it only hands the display to the main thread.
    // The system announces a coming change to every display alike, so only the reports
    // after it say which displays changed.
    reconfiguration_ = platform_.displays.registerReconfigurationCallback(
        [weak, &runLoop](DisplayID display, std::uint32_t flags) {
            const bool announcement = (flags & displayflags::beginConfiguration) != 0;
            runLoop.post(weakly(weak, [display, announcement](SnapAssistController& self) {
                self.displaysChanged(announcement ? std::nullopt
                                                  : std::optional<DisplayID>(display));
            }));
        });
    // Changes of the Dock or the menu bar, and whatever changed while the Mac slept, come
    // with the notification alone.
    screenObserver_ = platform_.screens.addScreenParametersObserver(
        weakly(weak, [](SnapAssistController& self) { self.displaysChanged(std::nullopt); }));
    recheckTimer_ = runLoop.scheduleTimer(
        recheckInterval, true, RunLoopMode::common,
        weakly(weak, [](SnapAssistController& self) { (void)self.followDesktop(); }));
}

void SnapAssistController::displaysChanged(std::optional<DisplayID> display) {
    if (!isActive_)
        return;
    // Any change of the zones' display ends Snap Assist: the system moves the panels with
    // the display (or off it), and a zone's frame would then be a place on no display, or
    // on another one. A change elsewhere ends it only if it moved this screen too.
    if ((display && display == display_) || !screenUnchanged())
        end();
}

bool SnapAssistController::screenUnchanged() const {
    const auto screens = platform_.screens.screens();
    const double primaryHeight = ScreenGeometry::primaryHeight(screens);
    return std::any_of(screens.begin(), screens.end(), [&](const Screen& s) {
        // Without a screen number, the screen with the same visible frame stands for it.
        return (!display_ || ScreenGeometry::screenNumber(s) == display_) &&
               ScreenGeometry::flipped(s.visibleFrame, primaryHeight) == visibleFrameAX_;
    });
}

bool SnapAssistController::followDesktop() {
    if (!isActive_)
        return false;
    if (!screenUnchanged()) {
        end();
        return false;
    }
    const auto onScreen = windowsOnScreen(platform_.windowList);
    if (!onScreen)
        return true; // nothing known; the candidates stay as they are
    if (snappedWindow_ && !onScreen->contains(*snappedWindow_)) {
        end();
        return false;
    }
    const auto gone = [&](const ManagedWindow& w) { return !onScreen->contains(w.id); };
    for (auto& entry : entries_) {
        const auto& offered = entry.model->candidates();
        // Told only of a real change: every assignment redraws the zone.
        if (std::none_of(offered.begin(), offered.end(), gone))
            continue;
        auto kept = offered;
        std::erase_if(kept, gone);
        entry.model->setCandidates(std::move(kept));
    }
    return true;
}

void SnapAssistController::picked(const ManagedWindow& window, int zone) {
    const auto open = [zone](const ZoneEntry& e) { return e.zoneIndex == zone; };
    if (std::none_of(entries_.begin(), entries_.end(), open))
        return;
    // The pick is checked against the desktop as it is now: a zone on a display that
    // changed is a frame on no display, and a window that left the screen cannot fill a
    // zone (its tile goes, the zone stays open).
    if (!followDesktop())
        return;
    auto it = std::find_if(entries_.begin(), entries_.end(), open);
    if (it == entries_.end())
        return;
    const auto& offered = it->model->candidates();
    if (std::none_of(offered.begin(), offered.end(),
                     [&](const ManagedWindow& w) { return w.id == window.id; }))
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
        focusZone(0);
    else
        end();
}

void SnapAssistController::focusZone(std::size_t index) {
    if (index >= entries_.size())
        return;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i].view->setLitIndex(i == index ? std::optional<std::size_t>(0) : std::nullopt);
    entries_[index].panel->panel().makeKeyWindow();
}

void SnapAssistController::nextZone() {
    const auto key = std::find_if(entries_.begin(), entries_.end(), [](const ZoneEntry& e) {
        return e.panel->panel().isKeyWindow();
    });
    if (key == entries_.end())
        return focusZone(0);
    focusZone((static_cast<std::size_t>(key - entries_.begin()) + 1) % entries_.size());
}

void SnapAssistController::close(ZoneEntry& entry) {
    entry.view->hide();
    entry.model->setCandidates({});
    entry.panel->onEscape = nullptr;
    entry.panel->onNextZone = nullptr;
    entry.panel->panel().orderOut();
    entry.panel->panel().setContentView(nullptr);
}

void SnapAssistController::end() {
    if (!isActive_ && entries_.empty())
        return;
    globalMouseMonitor_.reset();
    globalKeyMonitor_.reset();
    reconfiguration_.reset();
    screenObserver_.reset();
    recheckTimer_.reset();
    // Closing may run view code that calls back here; work on a list of our own.
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& entry : entries)
        close(entry);
    onPick_ = nullptr;
    isActive_ = false;
    display_.reset();
    snappedWindow_.reset();
}

std::vector<SnapAssistZoneState> SnapAssistController::zones() const {
    std::vector<SnapAssistZoneState> states;
    for (const auto& e : entries_) {
        const Panel& panel = e.panel->panel();
        states.push_back({e.zoneIndex, e.frameAX, e.model->candidates(), e.view->tileStates(),
                          panel.isKeyWindow(), panel.alphaValue(), e.view->scrollOffset(),
                          e.view->litWindow()});
    }
    return states;
}

} // namespace gridmere
