#include "accessibility/ZoomButtonMonitor.hpp"

#include "accessibility/OwningWindow.hpp"
#include "core/PermissionChecks.hpp"
#include "platform/AccessibilityReads.hpp"
#include "platform/Weakly.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gridmere {

ZoomButtonMonitor::ZoomButtonMonitor(Platform& platform)
    : platform_(platform), subsystem_(platform.workspace.ownBundleIdentifier()),
      ax_(&platform.accessibility), titleBars_(platform) {
    systemWide_ = platform_.accessibility.createSystemWide();
    // Set on the system-wide element, the timeout becomes the default for every query of
    // the process, so a hung application under the pointer costs at most this per query.
    platform_.accessibility.setMessagingTimeout(systemWide_, systemWideTimeout);
}

bool ZoomButtonMonitor::requestInputMonitoring(Permissions& permissions) {
    return PermissionChecks::requestInputMonitoring(permissions);
}

void ZoomButtonMonitor::zlog(std::string_view message) {
    platform_.log.unified(subsystem_, logCategory, LogLevel::defaultLevel, message);
}

// --- Starting and stopping ------------------------------------------------------------

void ZoomButtonMonitor::start() {
    if (moveMonitor_ && tap_)
        return;
    if (!moveMonitor_) {
        // The system log renders a %{bool}d argument as "true" or "false".
        const bool trusted = PermissionChecks::accessibilityTrusted(platform_.accessibility);
        zlog(std::string("monitor start trusted=") + (trusted ? "true" : "false"));
        moveMonitor_ = platform_.events.addGlobalMonitor(
            eventmask::mouseMoved, weakly(weak_from_this(), [](ZoomButtonMonitor& self, EventRef) {
                self.handleMove(false);
            }));
    }
    installTap();
}

void ZoomButtonMonitor::setEnabled(bool enabled) {
    isEnabled = enabled;
    if (!enabled)
        resetHover(true);
}

void ZoomButtonMonitor::stop() {
    moveMonitor_.reset();
    removeTap();
    resetHover(false);
}

// --- Reading the accessibility tree ---------------------------------------------------

Point ZoomButtonMonitor::pointerAX() {
    const Point cocoa = platform_.events.mouseLocation();
    // The first screen, not the one at the origin: that is the screen whose height the
    // pointer's Cocoa position is flipped about here.
    const auto screens = platform_.screens.screens();
    const double h = screens.empty() ? 0 : screens.front().frame.height;
    return {cocoa.x, h - cocoa.y};
}

class ZoomButtonMonitor::Patience {
public:
    explicit Patience(ZoomButtonMonitor& monitor) : monitor_(monitor) {
        monitor_.platform_.accessibility.setMessagingTimeout(monitor_.systemWide_, patientTimeout);
    }
    ~Patience() {
        monitor_.platform_.accessibility.setMessagingTimeout(monitor_.systemWide_,
                                                             systemWideTimeout);
    }
    Patience(const Patience&) = delete;
    Patience& operator=(const Patience&) = delete;

private:
    ZoomButtonMonitor& monitor_;
};

// Stands in front of the platform's accessibility interface while a click is decided. A
// click is worth a slow application's patient answer, but only for as long as the system
// waits for the tap: each question gets no more time than the budget has left, and once it
// is spent no question is asked (it fails at once, as one the application did not answer).
class ZoomButtonMonitor::ClickBudget final : public Accessibility {
public:
    explicit ClickBudget(ZoomButtonMonitor& monitor)
        : monitor_(monitor), patience_(monitor),
          deadline_(monitor.platform_.runLoop.uptime() + clickDecisionBudget) {
        monitor_.ax_ = this;
    }
    ~ClickBudget() override { monitor_.ax_ = &inner(); }
    ClickBudget(const ClickBudget&) = delete;
    ClickBudget& operator=(const ClickBudget&) = delete;

    // Whether the decision ran into the end of the budget: a question went unasked or was
    // cut short by it, so an answer made of the replies may be missing a part.
    bool spent() { return refused_ || monitor_.platform_.runLoop.uptime() >= deadline_; }

    bool isProcessTrustedWithOptions(bool prompt) override {
        return inner().isProcessTrustedWithOptions(prompt);
    }
    bool isProcessTrusted() override { return inner().isProcessTrusted(); }
    AXElement createApplication(std::int32_t pid) override {
        return inner().createApplication(pid);
    }
    AXElement createSystemWide() override { return inner().createSystemWide(); }
    AXError setMessagingTimeout(const AXElement& element, float seconds) override {
        return inner().setMessagingTimeout(element, seconds);
    }
    AXPidResult getPid(const AXElement& element) override { return inner().getPid(element); }

    AXCopyResult copyAttributeValue(const AXElement& element, std::string_view attribute) override {
        if (!ask())
            return {AXError::cannotComplete, std::nullopt};
        return inner().copyAttributeValue(element, attribute);
    }
    AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                              const AXAttributeValue& value) override {
        if (!ask())
            return AXError::cannotComplete;
        return inner().setAttributeValue(element, attribute, value);
    }
    AXElementAtResult copyElementAtPosition(const AXElement& systemWide, float x,
                                            float y) override {
        if (!ask())
            return {AXError::cannotComplete, nullptr};
        return inner().copyElementAtPosition(systemWide, x, y);
    }
    AXError performAction(const AXElement& element, std::string_view action) override {
        if (!ask())
            return AXError::cannotComplete;
        return inner().performAction(element, action);
    }

private:
    Accessibility& inner() { return monitor_.platform_.accessibility; }

    // Whether a round trip may still be made; shortens the process-wide timeout to what is
    // left once that is less than patientTimeout (only a slow application gets that far, so
    // a healthy one costs no extra call).
    bool ask() {
        const auto left = static_cast<float>(deadline_ - monitor_.platform_.runLoop.uptime());
        // A zero timeout would mean "the default" to the system, not "none".
        if (!(left > 0)) {
            refused_ = true;
            return false;
        }
        if (left < timeout_) {
            timeout_ = left;
            inner().setMessagingTimeout(monitor_.systemWide_, timeout_);
        }
        return true;
    }

    ZoomButtonMonitor& monitor_;
    Patience patience_; // puts the short timeout back last, after any shortening here
    double deadline_;
    float timeout_ = patientTimeout;
    bool refused_ = false;
};

std::optional<ZoomButtonMonitor::ButtonHit> ZoomButtonMonitor::zoomButtonPatiently(Point p) {
    Patience patience(*this);
    return zoomButton(p);
}

std::optional<ZoomButtonMonitor::ButtonHit> ZoomButtonMonitor::zoomButton(Point p) {
    timedOut_ = false;
    // Most of the desktop cannot hold a green button: window content, the desktop, the
    // Dock, the menu bar, title bars covered by other windows. The window list says where
    // that is without asking any application; only where it cannot rule a button out is
    // the application under the point asked. Without a list nothing is ruled out.
    std::optional<TitleBarMap::Candidate> candidate;
    if (titleBars_.refresh()) {
        candidate = titleBars_.candidateAt(p, buttonMargin);
        if (!candidate)
            return std::nullopt;
    }
    const auto learn = [&](const Rect& button) {
        if (candidate)
            titleBars_.learnButton(*candidate, button);
    };

    const auto at =
        ax_->copyElementAtPosition(systemWide_, static_cast<float>(p.x), static_cast<float>(p.y));
    if (at.error != AXError::success || !at.element) {
        timedOut_ = at.error == AXError::cannotComplete;
        return std::nullopt;
    }
    const AXElement& element = at.element;
    // A disabled green button does nothing for the user; Gridmere offers nothing on it
    // either. Applications that do not say count as enabled.
    const auto enabled = [&](const AXElement& button) {
        return axread::boolean(*ax_, button, ax::enabled) != false;
    };

    // Each read is a round trip to the application, and each attribute is read once: the
    // subrole only matters for buttons, and the role read here is the one the search for
    // the owning window starts from.
    const auto role = axread::string(*ax_, element, ax::role);
    const bool isButton = role == ax::roleButton;
    const std::string subrole =
        isButton ? axread::string(*ax_, element, ax::subrole).value_or("") : std::string();
    AXElement window;
    bool windowSought = false;
    const auto ownWindow = [&]() -> const AXElement& {
        if (!windowSought) {
            windowSought = true;
            window = gridmere::owningWindow(*ax_, element, role, maxParentSteps);
        }
        return window;
    };
    if (isButton && (subrole == ax::subroleZoomButton || subrole == ax::subroleFullScreenButton)) {
        if (const auto frame = axread::frame(*ax_, element)) {
            learn(*frame);
            if (ownWindow()) {
                if (!enabled(element))
                    return std::nullopt;
                return ButtonHit{*frame, window, element, candidate};
            }
        }
    }

    // Not the button itself (or a button whose frame or window cannot be read): the
    // pointer may still be on the button's edge while the system reports the title bar,
    // so the window's green button is checked with a small margin.
    if (!ownWindow())
        return std::nullopt;
    AXElement tried;
    for (const char* name : {ax::fullScreenButton, ax::zoomButton}) {
        AXElement button = axread::element(*ax_, window, name);
        // Many windows give their one green button under both names.
        if (!button || (tried && axEqual(button, tried)))
            continue;
        tried = button;
        const auto frame = axread::frame(*ax_, button);
        if (frame)
            learn(*frame);
        if (frame && frame->insetBy(-buttonMargin, -buttonMargin).contains(p)) {
            if (!enabled(button))
                return std::nullopt;
            return ButtonHit{*frame, window, std::move(button), candidate};
        }
    }
    return std::nullopt;
}

// --- Hover ----------------------------------------------------------------------------

void ZoomButtonMonitor::handleMove(bool force) {
    if (!isEnabled)
        return;
    const double now = platform_.runLoop.uptime();
    // Uptime is a double: a move exactly minInterval after the last processed one can
    // come out a hair short of it in the subtraction and must still be processed.
    if (!force && now - lastProcessed_ < minInterval - intervalTolerance) {
        // A dropped move may be the last one before the pointer comes to rest. During a
        // hover a recheck makes sure a position outside the button is looked at (one
        // already armed, as at the hover's start, stays in force); otherwise the resting
        // position is looked at once the interval is over, so a glide that stops on a
        // button still finds it.
        if (active_)
            armRecheck(minInterval);
        else
            armTrailingCheck(now);
        return;
    }
    trailingTimer_.reset();
    lastProcessed_ = now;
    const Point p = pointerAX();
    if (patientPoint_ && *patientPoint_ != p)
        patientPoint_.reset();

    if (active_) {
        // Nothing is asked of the accessibility interface while the pointer is on the
        // hover's button or the owner's overlay.
        if (active_->frame.contains(p) || (isPointerInsideOverlay && isPointerInsideOverlay())) {
            exitTimer_.reset();
            return;
        }
        // The pointer has left the button. Its grace is for a pointer that slips off and
        // comes back; a button clicked meanwhile is done with (True Zoom or the window's own
        // zoom takes the window from under it). The hover ends now and the pointer is looked
        // at at once: otherwise a green button it has come to would be unknown until the
        // grace ran out, and a click on it would need a whole hit test inside the tap.
        if (!hoverClicked_) {
            scheduleExit();
            return;
        }
        resetHover(true);
        if (!isEnabled || !moveMonitor_)
            return; // the report stopped or disabled the monitor
    }

    if (pending_ && pending_->frame.contains(p))
        return;

    if (auto hit = zoomButton(p)) {
        beginDwell(std::move(*hit));
        return;
    }
    // A click here can be passed on without asking again (only an answer counts).
    noButtonAt_ = timedOut_ ? std::nullopt : std::optional<Point>(p);
    if (timedOut_)
        armPatientLook(p);
    if (pending_) {
        dwellTimer_.reset();
        pending_.reset();
    }
}

void ZoomButtonMonitor::beginDwell(ButtonHit hit) {
    zlog("hit zoom button");
    patientTimer_.reset();
    pending_ = std::move(hit);
    noButtonAt_.reset();
    dwellTimer_ =
        platform_.runLoop.scheduleTimer(dwell, false, RunLoopMode::defaultMode,
                                        weakly(weak_from_this(), &ZoomButtonMonitor::dwellElapsed));
}

void ZoomButtonMonitor::armPatientLook(Point p) {
    // An application that takes longer than the short timeout to say what lies under the
    // pointer is still healthy if it answers within a tenth of a second or so. Asking it
    // patiently on every move would stall the pointer over a hung one; so it is asked once
    // the pointer has come to rest there, and only once per resting position.
    if (patientPoint_ == p)
        return;
    patientTimer_ = platform_.runLoop.scheduleTimer(
        patientLookDelay, false, RunLoopMode::defaultMode,
        weakly(weak_from_this(), [p](ZoomButtonMonitor& self) {
            self.patientTimer_.release(); // fired: nothing left to invalidate
            if (!self.isEnabled || self.active_ || self.pending_ || self.pointerAX() != p)
                return;
            self.patientPoint_ = p;
            if (auto hit = self.zoomButtonPatiently(p))
                self.beginDwell(std::move(*hit));
            else if (!self.timedOut_)
                self.noButtonAt_ = p;
        }));
}

void ZoomButtonMonitor::dwellElapsed() {
    dwellTimer_.release(); // fired: nothing left to invalidate
    auto hit = std::exchange(pending_, std::nullopt);
    // The pointer may have left the button after the last processed move.
    if (!isEnabled || !hit || !hit->frame.contains(pointerAX()))
        return;
    // And the button may have left the pointer: its window moved or went full screen
    // under a resting pointer (after a click the system passed to the window while
    // Gridmere's tap was out). Only its live frame counts.
    AXError error = AXError::success;
    auto live = axread::frame(platform_.accessibility, hit->button, &error);
    if (!live && error == AXError::cannotComplete) {
        // Slower than the short timeout, as a healthy application may be: it has just
        // answered the hit test, so it is asked once more with patience.
        Patience patience(*this);
        live = axread::frame(platform_.accessibility, hit->button);
    }
    if (!live || !live->contains(pointerAX()))
        return;
    hit->frame = *live;
    active_ = std::move(hit);
    confirmGaveUp_ = false;
    hoverClicked_ = false;
    // Without further mouse-moved events the pointer would not be looked at again.
    armRecheck(recheckAfterHover);
    zlog("hover enter");
    // Copies: the slot may end the hover (or stop the monitor) while it runs.
    const Rect frame = active_->frame;
    const AXElement window = active_->window;
    if (onHoverEnter)
        onHoverEnter(frame, window);
}

bool ZoomButtonMonitor::confirmHoverButton() {
    if (!active_ || confirmGaveUp_)
        return true;
    const Point centre = active_->frame.center();
    const auto at = platform_.accessibility.copyElementAtPosition(
        systemWide_, static_cast<float>(centre.x), static_cast<float>(centre.y));
    switch (at.error) {
    case AXError::success:
        if (at.element && axEqual(at.element, active_->button))
            return true;
        break;
    case AXError::cannotComplete:
        // A hung application would cost the timeout on every look; its button is left to
        // the pointer.
        confirmGaveUp_ = true;
        return true;
    case AXError::apiDisabled:
        return true; // nothing can be seen without the permission, gone or not
    default:
        break; // nothing at all there: the display has gone
    }
    resetHover(false);
    return false;
}

void ZoomButtonMonitor::armTrailingCheck(double now) {
    if (trailingTimer_)
        return;
    trailingTimer_ = platform_.runLoop.scheduleTimer(
        std::max(0.0, lastProcessed_ + minInterval - now), false, RunLoopMode::defaultMode,
        weakly(weak_from_this(), [](ZoomButtonMonitor& self) {
            self.trailingTimer_.release(); // fired: nothing left to invalidate
            self.handleMove(true);
        }));
}

void ZoomButtonMonitor::armRecheck(double after) {
    if (recheckTimer_)
        return;
    recheckTimer_ = platform_.runLoop.scheduleTimer(
        after, false, RunLoopMode::defaultMode,
        weakly(weak_from_this(), [](ZoomButtonMonitor& self) {
            self.recheckTimer_.release(); // fired: nothing left to invalidate
            if (self.active_)
                self.handleMove(true);
        }));
}

void ZoomButtonMonitor::scheduleExit() {
    // The grace counts from the first move outside, not the last.
    if (exitTimer_)
        return;
    exitTimer_ = platform_.runLoop.scheduleTimer(
        exitGrace, false, RunLoopMode::defaultMode,
        weakly(weak_from_this(), [](ZoomButtonMonitor& self) {
            self.exitTimer_.release(); // fired: nothing left to invalidate
            if (!self.active_)
                return;
            const Point p = self.pointerAX();
            if (self.active_->frame.contains(p))
                return;
            if (self.isPointerInsideOverlay && self.isPointerInsideOverlay())
                return;
            self.resetHover(true);
            // No hit test runs during a hover, so a pointer that went from this button to
            // another one within the grace (or followed its button to where True Zoom moved
            // it) would get no hover until it moved again: look once at where it is now,
            // unless the report stopped the monitor. The look is posted after the report,
            // so the popover goes without waiting for the applications under the pointer
            // to answer the hit test.
            self.platform_.runLoop.post(weakly(self.weak_from_this(), [](ZoomButtonMonitor& m) {
                if (m.moveMonitor_ && !m.active_ && !m.pending_)
                    m.handleMove(true);
            }));
        }));
}

void ZoomButtonMonitor::resetHover(bool notify) {
    dwellTimer_.reset();
    exitTimer_.reset();
    recheckTimer_.reset();
    trailingTimer_.reset();
    patientTimer_.reset();
    pending_.reset();
    noButtonAt_.reset();
    hoverClicked_ = false;
    const bool wasActive = active_.has_value();
    active_.reset();
    if (wasActive && notify && onHoverExit)
        onHoverExit();
}

// --- Click interception ---------------------------------------------------------------

void ZoomButtonMonitor::installTap() {
    if (tap_)
        return;
    // Once the monitor is gone the tap lets every event pass; dropping the monitor takes the
    // tap down, so this only covers a call already under way.
    tap_ = platform_.events.tapCreate(EventTapLocation::session, EventTapPlacement::headInsert,
                                      EventTapOptions::defaultTap, tapMask,
                                      [weak = weak_from_this()](EventType type, EventRef event) {
                                          auto self = weak.lock();
                                          return self ? self->handleTap(type, event) : event;
                                      });
    if (!tap_) {
        clickInterceptionActive_ = false;
        return;
    }
    const auto source = platform_.events.machPortCreateRunLoopSource(tap_->ref);
    // Common modes: clicks must still be seen while a menu or a drag is tracking.
    tapSource_ = platform_.events.runLoopAddSource(source, RunLoopMode::common);
    platform_.events.tapEnable(tap_->ref, true);
    clickInterceptionActive_ = true;
}

void ZoomButtonMonitor::removeTap() {
    tap_.reset();
    tapSource_.reset();
    clickInterceptionActive_ = false;
    swallowedDown_ = false;
}

bool ZoomButtonMonitor::isOverOwnWindow(Point p) {
    const auto screens = platform_.screens.screens();
    const double h = screens.empty() ? 0 : screens.front().frame.height;
    const Point q{p.x, h - p.y};
    for (const auto& window : platform_.application.windows())
        if (window.visible && window.frameCocoa.contains(q))
            return true;
    return false;
}

EventRef ZoomButtonMonitor::handleTap(EventType type, EventRef event) {
    switch (type) {
    case EventType::tapDisabledByTimeout:
    case EventType::tapDisabledByUserInput:
        // The notice comes with the next event the tap would have seen, which after a
        // swallowed mouse-down is usually its mouse-up: the swallow stays in force, so the
        // tap turned back on drops that mouse-up and the window never gets a mouse-up
        // without its mouse-down. Had the mouse-up gone by while the tap was off, the next
        // mouse-down ends the swallow.
        if (tap_)
            platform_.events.tapEnable(tap_->ref, true);
        return event;
    case EventType::leftMouseDown: {
        // Whatever happens to this click, an earlier swallowed one is over.
        swallowedDown_ = false;
        if (!isEnabled || (platform_.events.eventGetFlags(event) & eventflags::maskAlternate))
            return event;
        if (!shouldIntercept || !shouldIntercept())
            return event;
        const Point loc = platform_.events.eventGetLocation(event);
        if (isOverOwnWindow(loc))
            return event;
        // Every application's click waits for this callback. Where the pointer's last look
        // found no green button, the click is not one: it goes on at once, with no round
        // trip to the application under it. (A window that moved its button under a still
        // pointer since is missed; the next move looks again.)
        if (noButtonAt_ &&
            std::hypot(loc.x - noButtonAt_->x, loc.y - noButtonAt_->y) <= knownSpotTolerance)
            return event;
        // Nor is a click where the window list rules a green button out (content, the
        // desktop, covered title bars), whatever the hover or the dwell holds: the list is
        // the window server's word on what is in front there now, and a button read before
        // may have been covered since.
        const bool listed = titleBars_.refresh();
        const auto candidate = listed ? titleBars_.candidateAt(loc, buttonMargin) : std::nullopt;
        if (listed && !candidate)
            return event;
        // Where the pointer's look has read the green button under the click, and the list
        // still shows that window in front there with the bounds it had then, the button is
        // where it was read: the click is decided with no round trip. (A window that moves,
        // resizes, goes into full screen, closes or is covered changes the list.) What the
        // list cannot show, a button rebuilt or disabled since, is asked after the tap has
        // answered.
        if (candidate)
            for (const auto* known : {&active_, &pending_})
                if (*known && (*known)->frame.contains(loc) && (*known)->listed &&
                    (*known)->listed->window == candidate->window &&
                    (*known)->listed->bounds == candidate->bounds)
                    return swallow(**known, false);
        // A slow application's answers are waited for within the budget only: a click the
        // system took from a tap that kept it too long would reach the window and be True
        // Zoom as well. A click not decided in time goes to the window untouched.
        ClickBudget budget(*this);
        auto hit = clickedButton(loc);
        if (!hit || budget.spent())
            return event;
        return swallow(std::move(*hit), true);
    }
    case EventType::leftMouseUp:
        if (swallowedDown_) {
            swallowedDown_ = false;
            return nullptr;
        }
        return event;
    default:
        return event;
    }
}

std::optional<ZoomButtonMonitor::ButtonHit> ZoomButtonMonitor::clickedButton(Point p) {
    bool stale = false;
    if (active_ && active_->frame.contains(p)) {
        // The button may have moved since the hover began; only its live frame counts.
        AXError read = AXError::success;
        const auto frame = axread::frame(*ax_, active_->button, &read);
        if (frame && frame->contains(p))
            return active_;
        // A window that went into full screen and back has a new green button; the one
        // the hover holds answers no more, and the button under the click is found anew.
        if (read != AXError::invalidUIElement)
            return std::nullopt;
        stale = true;
    } else if (pending_ && pending_->frame.contains(p)) {
        // The dwell's hit test has found this button already. Confirming it takes two
        // questions where a hit test takes eight, which is what lets a slow application's
        // button be decided within the budget.
        const auto frame = axread::frame(*ax_, pending_->button);
        if (frame && frame->contains(p))
            return pending_;
    }
    auto hit = zoomButton(p);
    if (hit && stale && axEqual(hit->window, active_->window))
        active_->button = hit->button;
    return hit;
}

bool ZoomButtonMonitor::confirmClicked(ButtonHit& hit) {
    // On the main thread, after the tap: the click is no longer held, and a slow
    // application is given its patient answer. One question, not the frame's two: the list
    // has vouched for the button's place already.
    Patience patience(*this);
    auto& accessibility = platform_.accessibility;
    AXError error = AXError::success;
    auto enabled = axread::boolean(accessibility, hit.button, ax::enabled,
                                   axread::BooleanForm::numberObject, &error);
    if (error == AXError::invalidUIElement) {
        // The window went into full screen and back in its old place: its title bar was
        // rebuilt, and the green button the look read answers no more. The new one stands
        // in for it (it is what the window's True Zoom falls back to pressing).
        AXElement fresh;
        for (const char* name : {ax::fullScreenButton, ax::zoomButton})
            if ((fresh = axread::element(accessibility, hit.window, name)))
                break;
        if (!fresh)
            return false; // the window has closed, or has no green button any more
        if (active_ && axEqual(active_->button, hit.button))
            active_->button = fresh;
        hit.button = std::move(fresh);
        enabled = axread::boolean(accessibility, hit.button, ax::enabled);
    }
    // A button disabled since the look does nothing for the window's own click: the
    // swallowed click does nothing either. Applications that do not say count as enabled.
    if (enabled == false) {
        zlog("click on a disabled green button");
        return false;
    }
    return true;
}

EventRef ZoomButtonMonitor::swallow(ButtonHit hit, bool confirmed) {
    swallowedDown_ = true;
    // A click is no hover: a dwell begun by the move onto the button would otherwise end
    // after True Zoom has moved the window away, and open the popover under a button that
    // is no longer there (in the way of the next click).
    dwellTimer_.reset();
    pending_.reset();
    if (active_ && axEqual(active_->button, hit.button))
        hoverClicked_ = true;
    // Reported after the tap has answered: the system disables a tap whose callback is slow.
    platform_.runLoop.post(
        weakly(weak_from_this(), [hit = std::move(hit), confirmed](ZoomButtonMonitor& self) {
            ButtonHit clicked = hit;
            if (!confirmed && !self.confirmClicked(clicked))
                return;
            if (self.onClick)
                self.onClick(clicked.window, clicked.button);
        }));
    return nullptr;
}

} // namespace gridmere
