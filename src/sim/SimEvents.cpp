#include "sim/SimEvents.hpp"

#include "platform/KeyCodes.hpp"
#include "sim/SystemSettings.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gridmere::sim {

namespace {

bool inMask(EventMask mask, EventType type) {
    const auto bit = static_cast<std::uint32_t>(type);
    return bit < 64 && (mask & eventMaskBit(type)) != 0;
}

bool isMouse(EventType type) {
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::scrollWheel:
        return true;
    default:
        return false;
    }
}

bool isButton(EventType type) {
    return type == EventType::leftMouseDown || type == EventType::leftMouseUp ||
           type == EventType::rightMouseDown || type == EventType::rightMouseUp;
}

const SimEvent* simEvent(EventRef event) {
    return dynamic_cast<const SimEvent*>(event);
}

} // namespace

SimEvents::SimEvents(World& world, CallCounter& counter, SimRunLoop& runLoop, SimPanels& panels)
    : world_(world), counter_(counter), runLoop_(runLoop), panels_(panels) {}

// --- Port -----------------------------------------------------------------------------

Point SimEvents::mouseLocation() {
    counter_.count("Events.mouseLocation");
    return world_.pointerCocoa();
}

Registration SimEvents::addGlobalMonitor(EventMask mask, std::function<void(EventRef)> handler) {
    counter_.count("Events.addGlobalMonitor");
    if (mask == 0 || !handler)
        return {};
    const auto token = nextRef_++;
    monitors_.emplace(token, Monitor{mask, std::move(handler)});
    return lifetime_.registration([this, token] { removeMonitor(token); });
}

void SimEvents::removeMonitor(std::uint64_t monitor) {
    counter_.count("Events.removeMonitor");
    monitors_.erase(monitor);
}

std::optional<EventTap> SimEvents::tapCreate(EventTapLocation /*location*/,
                                             EventTapPlacement placement, EventTapOptions options,
                                             EventMask mask, EventTapCallback callback) {
    counter_.count("Events.tapCreate");
    // The system lets only a process the user allowed to watch input see it first, and
    // only one it trusts with Accessibility change or swallow it.
    if (!world_.granted(Permission::inputMonitoring) || !callback)
        return std::nullopt;
    if (options != EventTapOptions::listenOnly && !world_.granted(Permission::accessibility))
        return std::nullopt;
    Tap tap;
    tap.ref = nextRef_++;
    tap.options = options;
    tap.mask = mask;
    tap.callback = std::move(callback);
    const auto ref = tap.ref;
    if (placement == EventTapPlacement::headInsert)
        taps_.insert(taps_.begin(), std::move(tap));
    else
        taps_.push_back(std::move(tap));
    return EventTap{ref, lifetime_.registration([this, ref] {
                        tapEnable(ref, false);
                        machPortInvalidate(ref);
                    })};
}

RunLoopSourceRef SimEvents::machPortCreateRunLoopSource(EventTapRef ref) {
    counter_.count("Events.machPortCreateRunLoopSource");
    const RunLoopSourceRef source = nextRef_++;
    if (auto* tap = findTap(ref))
        tap->source = source;
    return source;
}

Registration SimEvents::runLoopAddSource(RunLoopSourceRef source, RunLoopMode mode) {
    counter_.count("Events.runLoopAddSource");
    if (auto* tap = tapWithSource(source))
        if (std::find(tap->sourceModes.begin(), tap->sourceModes.end(), mode) ==
            tap->sourceModes.end())
            tap->sourceModes.push_back(mode);
    return lifetime_.registration([this, source, mode] { runLoopRemoveSource(source, mode); });
}

void SimEvents::runLoopRemoveSource(RunLoopSourceRef source, RunLoopMode mode) {
    counter_.count("Events.runLoopRemoveSource");
    if (auto* tap = tapWithSource(source))
        std::erase(tap->sourceModes, mode);
}

void SimEvents::tapEnable(EventTapRef ref, bool enable) {
    counter_.count("Events.tapEnable");
    if (auto* tap = findTap(ref))
        tap->enabled = enable;
}

void SimEvents::machPortInvalidate(EventTapRef ref) {
    counter_.count("Events.machPortInvalidate");
    std::erase_if(taps_, [&](const Tap& t) { return t.ref == ref; });
}

std::uint64_t SimEvents::eventGetFlags(EventRef event) {
    counter_.count("Events.eventGetFlags");
    const auto* e = simEvent(event);
    return e ? e->flags : 0;
}

std::uint16_t SimEvents::eventGetKeyCode(EventRef event) {
    counter_.count("Events.eventGetKeyCode");
    const auto* e = dynamic_cast<const SimEvent*>(event);
    return e ? keyCodeFor(e->key) : 0;
}

std::uint16_t SimEvents::keyCodeFor(const std::string& name) {
    return virtualKeyCode(name).value_or(0xFFFF); // 0xFFFF: no key of the layout
}

Point SimEvents::eventGetLocation(EventRef event) {
    counter_.count("Events.eventGetLocation");
    const auto* e = simEvent(event);
    return e ? e->locationAX : Point{};
}

// --- Lookup ---------------------------------------------------------------------------

SimEvents::Tap* SimEvents::findTap(EventTapRef ref) {
    for (auto& t : taps_)
        if (t.ref == ref)
            return &t;
    return nullptr;
}

const SimEvents::Tap* SimEvents::findTap(EventTapRef ref) const {
    return const_cast<SimEvents*>(this)->findTap(ref);
}

SimEvents::Tap* SimEvents::tapWithSource(RunLoopSourceRef source) {
    for (auto& t : taps_)
        if (t.source == source)
            return &t;
    return nullptr;
}

std::vector<EventTapRef> SimEvents::tapRefs() const {
    std::vector<EventTapRef> refs;
    for (const auto& t : taps_)
        refs.push_back(t.ref);
    return refs;
}

bool SimEvents::tapEnabled(EventTapRef ref) const {
    const auto* tap = findTap(ref);
    return tap && tap->enabled;
}

std::vector<RunLoopMode> SimEvents::tapSourceModes(EventTapRef ref) const {
    const auto* tap = findTap(ref);
    return tap ? tap->sourceModes : std::vector<RunLoopMode>{};
}

// --- Dispatch -------------------------------------------------------------------------

void SimEvents::dispatch(SimEvent event) {
    // While Gridmere's main thread is blocked its taps cannot answer: a wait past the limit
    // gets them disabled, a shorter one only holds the event back.
    const double mainThreadWait = mainBusyUntil_ - runLoop_.now();
    const bool tapsTimeOut = mainThreadWait > tapCallbackLimit;
    // Taps may come and go while an event passes through them, so each is looked up again.
    std::vector<EventTapRef> order;
    for (const auto& t : taps_)
        order.push_back(t.ref);
    bool waited = false;
    for (auto ref : order) {
        auto* tap = findTap(ref);
        if (!tap || !inMask(tap->mask, event.type) || tap->sourceModes.empty())
            continue;
        if (tapsTimeOut) {
            // The system gave up on the tap; the event goes on untouched, and so does the
            // rest of the input that arrives before the block is over.
            for (auto& t : taps_)
                if (t.enabled && inMask(t.mask, event.type) && !t.sourceModes.empty()) {
                    t.enabled = false;
                    t.pendingNotice = EventType::tapDisabledByTimeout;
                }
            break;
        }
        if (mainThreadWait > 0 && !waited) {
            // Within the limit the event waits for the thread (the clock moves, nothing of
            // Gridmere's runs meanwhile), then the tap has it.
            waited = true;
            mainBusyUntil_ = 0;
            runLoop_.blockFor(mainThreadWait);
        }
        if (tap->pendingNotice) {
            SimEvent notice;
            notice.type = *tap->pendingNotice;
            notice.locationAX = event.locationAX;
            tap->pendingNotice.reset();
            // A copy: the callback may take its own tap down while it runs.
            auto callback = tap->callback;
            callback(notice.type, &notice);
            tap = findTap(ref);
            if (!tap)
                continue;
        }
        if (!tap->enabled)
            continue;
        const bool listenOnly = tap->options == EventTapOptions::listenOnly;
        // A tap that may swallow events gets none once Accessibility is withdrawn: the
        // system no longer trusts the process with other applications' input.
        if (!listenOnly && !world_.granted(Permission::accessibility))
            continue;
        auto callback = tap->callback;
        const double began = runLoop_.now();
        const auto askedBefore = counter_.total("Accessibility.");
        EventRef result = callback(event.type, &event);
        const double held = runLoop_.now() - began;
        if (isButton(event.type)) {
            // Every application's clicks wait while a tap holds one.
            ++holds_.clicks;
            holds_.accessibilityCalls += counter_.total("Accessibility.") - askedBefore;
            holds_.longest = std::max(holds_.longest, held);
        }
        if (held > tapCallbackLimit) {
            // Too slow: the system takes the tap out and the event goes on untouched.
            if (auto* slow = findTap(ref); slow && slow->enabled) {
                slow->enabled = false;
                slow->pendingNotice = EventType::tapDisabledByTimeout;
            }
            continue;
        }
        if (listenOnly)
            continue;
        if (!result)
            return; // dropped: neither the window nor any monitor sees it
        if (const auto* replaced = simEvent(result); replaced && replaced != &event)
            event = *replaced;
    }
    deliver(event);
}

void SimEvents::deliver(const SimEvent& event) {
    Delivery d{event.type, event.flags, event.locationAX, event.key, 0, false, event.scroll};
    if (statusBar_) {
        const bool taken = isMouse(event.type)
                               ? statusBar_->handleMouse(event.type, event.locationAX)
                               : statusBar_->handleKey(event.type, event.key, event.flags);
        if (taken) {
            // Bound for Gridmere's menu: no window and no other application's monitor.
            d.own = true;
            deliveries_.push_back(d);
            if (event.type == EventType::leftMouseDown || event.type == EventType::leftMouseUp) {
                press_.reset();
                down_.reset();
            }
            return;
        }
    }
    std::optional<HitResult> hit;
    // A drag and the mouse-up go where the mouse-down went, wherever the pointer is.
    const bool followsDown =
        (event.type == EventType::leftMouseUp || event.type == EventType::leftMouseDragged) &&
        down_;
    if (isMouse(event.type)) {
        hit = world_.hitTest(event.locationAX);
        if (hit)
            d.window = hit->window;
        if (followsDown)
            d.window = down_->window;
    } else if (const auto key = panels_.keyPanel()) {
        // Gridmere's panel is the key window only when its class let it become one.
        d.window = *key;
    } else {
        // Keys go to the focused window of the active application; Gridmere's panels,
        // which float in front, are passed over unless one is key.
        if (const auto app = world_.focusedApp())
            if (const auto* w = world_.focusedWindow(*app))
                d.window = w->number;
    }
    if (followsDown)
        d.own = down_->own; // also when that window has closed since
    else if (d.window != 0)
        if (const auto* w = world_.findWindow(d.window))
            d.own = w->pid == world_.ownPid();
    if (event.type == EventType::leftMouseDown)
        down_ = DownTarget{d.window, d.own};
    else if (event.type == EventType::leftMouseUp)
        down_.reset();
    if (d.own)
        waitForMainThread();
    deliveries_.push_back(d);
    if (d.window != 0) {
        if (event.type == EventType::leftMouseDown)
            ++received_[d.window].mouseDown;
        else if (event.type == EventType::leftMouseUp)
            ++received_[d.window].mouseUp;
    }

    // The window's own answer to a click on a title-bar button.
    if (event.type == EventType::leftMouseDown) {
        press_.reset();
        if (hit && !d.own) {
            const auto* w = world_.findWindow(hit->window);
            const Point p = event.locationAX;
            Grab grab = Grab::none;
            if (w && !w->fixed && p.x >= w->frame.maxX() - resizeCorner &&
                p.y >= w->frame.maxY() - resizeCorner)
                grab = Grab::resize;
            else if (w && !w->fixed && hit->part == WindowPart::titleBar)
                grab = Grab::move;
            const Rect frame = w ? w->frame : Rect{};
            press_ = Press{hit->window,
                           *hit,
                           (event.flags & eventflags::maskAlternate) != 0,
                           grab,
                           p,
                           frame,
                           {p.x - frame.x, p.y - frame.y},
                           frame,
                           p};
            // A click in a window brings it to the front and gives it the keyboard; its
            // title-bar buttons work without doing so.
            if (hit->part != WindowPart::button)
                world_.focusWindow(hit->window);
        }
    } else if (event.type == EventType::leftMouseDragged) {
        if (press_ && press_->grab != Grab::none)
            follow(*press_, event.locationAX);
    } else if (event.type == EventType::leftMouseUp) {
        const auto press = press_;
        press_.reset();
        if (press && press->hit.part == WindowPart::button && hit && *hit == press->hit)
            world_.pressButton(press->window, press->hit.button, press->option);
        else if (press && hit && hit->window == press->window)
            systemsettings::click(world_, press->window, press->start, event.locationAX);
    }

    // Gridmere's views hear of the pointer wherever it goes (to see it leave them) and of
    // what is bound for their panels.
    if (event.type == EventType::mouseMoved)
        panels_.pointerMoved(event.locationAX, d.own ? d.window : 0);
    else if (event.type == EventType::leftMouseDown && d.own)
        panels_.mouseDown(event.locationAX, d.window, event.clickCount);
    else if (event.type == EventType::scrollWheel && d.own)
        panels_.scrollWheel(event.locationAX, d.window, event.scroll);
    else if (event.type == EventType::keyDown && d.own)
        (void)panels_.keyDown({event.key, keyCodeFor(event.key), event.flags, runLoop_.now()});

    if (d.own)
        return;
    std::vector<std::uint64_t> tokens;
    for (const auto& [token, monitor] : monitors_)
        if (inMask(monitor.mask, event.type))
            tokens.push_back(token);
    SimEvent copy = event;
    for (auto token : tokens) {
        auto it = monitors_.find(token);
        if (it == monitors_.end())
            continue;
        auto handler = it->second.handler; // the handler may remove its own monitor
        handler(&copy);
    }
}

void SimEvents::waitForMainThread() {
    const double wait = mainBusyUntil_ - runLoop_.now();
    if (wait <= 0)
        return;
    // Nothing of Gridmere's runs meanwhile; the event is handled once the thread is free.
    mainBusyUntil_ = 0;
    runLoop_.blockFor(wait);
}

SimEvents::Received SimEvents::received(std::uint32_t window) const {
    const auto it = received_.find(window);
    return it == received_.end() ? Received{} : it->second;
}

void SimEvents::follow(Press& press, Point p) {
    const auto* window = world_.findWindow(press.window);
    if (!window)
        return; // closed while it was being dragged
    if (press.grab == Grab::move) {
        // Whoever moved or resized the window during the drag (its application, a window
        // manager giving it back its size) decided where it is under the pointer now: the
        // drag goes on from there, keeping that point under the pointer.
        if (window->frame != press.placed)
            press.grabOffset = {press.last.x - window->frame.x, press.last.y - window->frame.y};
        Rect frame = window->frame;
        frame.x = p.x - press.grabOffset.x;
        frame.y = p.y - press.grabOffset.y;
        // The title bar stays reachable: never above the menu bar of the display the
        // pointer is on, and partly on a display wherever the pointer goes, off every
        // display too.
        for (const auto* d : world_.screenDisplays())
            if (d->bounds.contains(p))
                frame.y = std::max(frame.y, d->bounds.minY() + d->menuBarHeight);
        world_.moveWindow(press.window, world_.reachableFrame(frame));
        const auto* moved = world_.findWindow(press.window);
        press.placed = moved ? moved->frame : frame;
        press.last = p;
        return;
    }
    const double dx = p.x - press.start.x;
    const double dy = p.y - press.start.y;
    Rect frame = press.startFrame;
    // Small enough to hold the title-bar buttons, and no smaller than the application
    // allows.
    Size least{titlebar::closeLeft * 2 + titlebar::buttonSpacing * 2 + titlebar::buttonSize,
               titlebar::height};
    if (window->minSize) {
        least.width = std::max(least.width, window->minSize->width);
        least.height = std::max(least.height, window->minSize->height);
    }
    frame.width = std::max(frame.width + dx, least.width);
    frame.height = std::max(frame.height + dy, least.height);
    world_.moveWindow(press.window, frame);
}

// --- Input ----------------------------------------------------------------------------

void SimEvents::movePointer(Point p) {
    world_.setPointer(p);
    SimEvent e;
    e.type = leftDown_ ? EventType::leftMouseDragged : EventType::mouseMoved;
    e.flags = leftDown_ && optionHeld_ ? eventflags::maskAlternate : 0;
    e.locationAX = p;
    dispatch(e);
    runLoop_.runUntilIdle();
}

void SimEvents::glide(Point to, double seconds, int steps) {
    if (steps < 1 || steps > maxGlideSteps)
        throw std::invalid_argument("a glide takes 1 to " + std::to_string(maxGlideSteps) +
                                    " steps");
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument("a glide takes a finite time that is not negative");
    const Point from = world_.pointer();
    const double start = runLoop_.now();
    for (int k = 1; k <= steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        // Each step's time is counted from the start, so the steps do not drift.
        runLoop_.runFor(std::max(0.0, start + seconds * f - runLoop_.now()));
        const Point p =
            k == steps ? to : Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        movePointer(p);
    }
}

void SimEvents::scroll(Point delta) {
    SimEvent e;
    e.type = EventType::scrollWheel;
    e.locationAX = world_.pointer();
    e.scroll = delta;
    dispatch(e);
    runLoop_.runUntilIdle();
}

void SimEvents::click(ClickOptions how) {
    mouseDown(how);
    mouseUp(how);
}

void SimEvents::click(Point at, ClickOptions how) {
    movePointer(at);
    click(how);
}

void SimEvents::mouseDown(ClickOptions how) {
    button(how.right ? EventType::rightMouseDown : EventType::leftMouseDown, how.option);
}

void SimEvents::mouseUp(ClickOptions how) {
    button(how.right ? EventType::rightMouseUp : EventType::leftMouseUp, how.option);
}

void SimEvents::button(EventType type, bool option) {
    if (type == EventType::leftMouseDown) {
        leftDown_ = true;
        optionHeld_ = option;
    }
    SimEvent e;
    e.type = type;
    e.flags =
        option || (type == EventType::leftMouseUp && optionHeld_) ? eventflags::maskAlternate : 0;
    if (type == EventType::leftMouseUp) {
        leftDown_ = false;
        optionHeld_ = false;
    }
    e.locationAX = world_.pointer();
    if (type == EventType::leftMouseDown) {
        const double now = runLoop_.now();
        const Point p = e.locationAX;
        const bool continues =
            lastClick_ && now - lastClick_->time <= doubleClickInterval &&
            std::hypot(p.x - lastClick_->at.x, p.y - lastClick_->at.y) <= doubleClickRadius;
        e.clickCount = continues ? lastClick_->count + 1 : 1;
        lastClick_ = LastClick{p, now, e.clickCount};
    } else if (type == EventType::rightMouseDown) {
        lastClick_.reset();
    }
    dispatch(e);
    runLoop_.runUntilIdle();
}

bool SimEvents::isKeyName(const std::string& name) {
    if (name == "escape" || name == "return" || name == "tab" || name == "space" ||
        name == "left" || name == "right" || name == "up" || name == "down" || name.size() == 1)
        return true;
    // "f1" to "f12", read as a number rather than built as text for each candidate.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f' || name[1] == '0')
        return false;
    int n = 0;
    const char* end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data() + 1, end, n);
    return error == std::errc() && at == end && n >= 1 && n <= 12;
}

void SimEvents::key(const std::string& name, bool option, bool command, bool control, bool shift) {
    if (!isKeyName(name))
        throw std::invalid_argument("unknown key: " + name);
    const std::uint64_t flags =
        (option ? eventflags::maskAlternate : 0) | (command ? eventflags::maskCommand : 0) |
        (control ? eventflags::maskControl : 0) | (shift ? eventflags::maskShift : 0);
    // A registered hot key is the system's before any tap, window or monitor: both halves
    // of the press go to whoever holds it.
    if (hotKeys_ && hotKeys_->keyDown({keyCodeFor(name), SimHotKeys::modifiersFromFlags(flags)})) {
        deliveries_.push_back({EventType::keyDown, flags, world_.pointer(), name, 0, true, {}});
        runLoop_.runUntilIdle();
        return;
    }
    for (auto type : {EventType::keyDown, EventType::keyUp}) {
        SimEvent e;
        e.type = type;
        e.flags = flags;
        e.locationAX = world_.pointer();
        e.key = name;
        dispatch(e);
        runLoop_.runUntilIdle();
    }
}

// --- Faults ---------------------------------------------------------------------------

void SimEvents::blockMainThread(double seconds) {
    if (!(seconds >= 0) || seconds > maxMainThreadBlock)
        throw std::invalid_argument("a main-thread block is 0 to 3600 seconds");
    mainBusyUntil_ = std::max(mainBusyUntil_, runLoop_.now() + seconds);
}

void SimEvents::disableTaps(TapDisabledReason reason) {
    for (auto& t : taps_) {
        if (!t.enabled)
            continue;
        t.enabled = false;
        t.pendingNotice = reason == TapDisabledReason::timeout ? EventType::tapDisabledByTimeout
                                                               : EventType::tapDisabledByUserInput;
    }
}

} // namespace gridmere::sim
