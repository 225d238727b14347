#pragma once

#include "accessibility/OwningWindow.hpp"
#include "accessibility/TitleBarMap.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Events.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gridmere {

// Watches the pointer across the desktop and recognises when it rests on the green
// title-bar button (zoom or full screen) of another application's window: after a dwell
// on one button it reports a hover, and after the pointer has left the button (and the
// owner's overlay) for a grace period it reports the hover's end. It also intercepts left
// clicks on green buttons through an event tap, swallowing mouse-down and mouse-up and
// reporting the click, so the owner can answer it with True Zoom.
//
// All points and rectangles are in accessibility coordinates unless a name says Cocoa.
// Owned by a std::shared_ptr: every handler and timer holds it weakly, and dropping the
// monitor removes its monitor, tap and timers. Main thread only.
class ZoomButtonMonitor : public std::enable_shared_from_this<ZoomButtonMonitor> {
public:
    // Least spacing between two processed pointer moves, dwell before a hover begins,
    // grace before a hover ends, and the recheck delay after a hover begins.
    static constexpr double minInterval = 1.0 / 30.0;
    // Slack in comparing uptimes against minInterval (far below any real event spacing).
    static constexpr double intervalTolerance = 1e-9;
    static constexpr double dwell = 0.25;
    static constexpr double exitGrace = 0.15;
    static constexpr double recheckAfterHover = 0.3;
    // How far around a green button's frame the fallback still finds it, and how many
    // parents up an element's window may be.
    static constexpr double buttonMargin = 2;
    static constexpr int maxParentSteps = maxWindowParentSteps;
    // Messaging timeout of the system-wide element: the process-wide default.
    static constexpr float systemWideTimeout = 0.05f;
    // The process-wide timeout while the pointer rests on an application that did not
    // answer within systemWideTimeout, and while a click is decided: healthy applications
    // take up to about a tenth of a second, which is also the applications' timeout.
    static constexpr float patientTimeout = 0.25f;
    // How long the pointer must rest on a slow application before it is asked again with
    // patientTimeout (once per resting position).
    static constexpr double patientLookDelay = 0.1;
    // The time a click's mouse-down may spend in the tap callback. The system takes out a
    // tap that keeps an event about a second and gives the event to the window, while
    // Gridmere would already have answered "swallowed" and reported the click: the window
    // would get the click and True Zoom act on it as well. Past this the click is not
    // decided and goes to the window. It holds a whole hit test (eight questions) of an
    // application answering in 80 ms, and leaves 0.3 s of the system's second for the rest
    // of the callback and for a clock that is not quite the system's.
    static constexpr double clickDecisionBudget = 0.7;
    // How near a click must be to the pointer's last look to be decided by it: the event's
    // location and the pointer's position may differ by a rounding.
    static constexpr double knownSpotTolerance = 0.5;
    // Left mouse-down and mouse-up.
    static constexpr EventMask tapMask =
        eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::leftMouseUp);
    static constexpr const char* logCategory = "zoom";

    explicit ZoomButtonMonitor(Platform& platform);
    ZoomButtonMonitor(const ZoomButtonMonitor&) = delete;
    ZoomButtonMonitor& operator=(const ZoomButtonMonitor&) = delete;

    // Begins watching the pointer and installs the click interception. A later call adds
    // only what is missing, so it retries a tap the system refused before.
    void start();
    // Stops watching, removes the click interception and forgets any hover silently.
    void stop();

    // Asks the system for the Input Monitoring permission, which the event tap needs
    // (through PermissionChecks, with Gridmere's other permission checks).
    static bool requestInputMonitoring(Permissions& permissions);

    // Callback slots, filled by the owner (empty = absent).
    // A hover began: the button's frame and its window. Once per hover.
    std::function<void(const Rect& buttonFrame, const AXElement& window)> onHoverEnter;
    // An active hover ended.
    std::function<void()> onHoverExit;
    // A click on a green button was swallowed.
    std::function<void(const AXElement& window, const AXElement& button)> onClick;
    // Asked, synchronously, before a click is intercepted.
    std::function<bool()> shouldIntercept;
    // Whether the pointer is inside the owner's overlay; while true a hover does not end.
    std::function<bool()> isPointerInsideOverlay;
    // Master switch: while false, moves are ignored, no hover begins and clicks pass.
    bool isEnabled = true;
    // Sets the switch; turning it off ends a hover (reported) and a dwell, so that nothing
    // is left waiting for a move the monitor no longer looks at.
    void setEnabled(bool enabled);

    // Looks once (one hit test) whether the green button of the active hover is still
    // what lies at its place. When its window has closed, moved, been minimized or made
    // full screen, or left with its display, or something now covers the button, the hover
    // ends without a report and the answer is false. Without an active hover the answer
    // is true, and so it is for an application that does not answer in time, which is
    // then not asked again during this hover.
    bool confirmHoverButton();

    // Whether the event tap is installed.
    bool clickInterceptionActive() const { return clickInterceptionActive_; }
    // The frame of the button being dwelt on, and of the button of the active hover.
    std::optional<Rect> pendingButton() const {
        return pending_ ? std::optional<Rect>(pending_->frame) : std::nullopt;
    }
    std::optional<Rect> activeButton() const {
        return active_ ? std::optional<Rect>(active_->frame) : std::nullopt;
    }

private:
    // A green button found under the pointer: its frame, its window and the button itself,
    // and the window list's entry for that window when the button was read (none without a
    // list). While the list still shows the window there, unchanged, so is its button.
    struct ButtonHit {
        Rect frame;
        AXElement window;
        AXElement button;
        std::optional<TitleBarMap::Candidate> listed;
    };

    // Hover detection.
    Point pointerAX();
    // The green button under `p`. A button that reports itself disabled is none. Notes in
    // `timedOut_` whether the application under the point did not answer in time.
    std::optional<ButtonHit> zoomButton(Point p);
    // The same, asked with patientTimeout as the process-wide timeout.
    std::optional<ButtonHit> zoomButtonPatiently(Point p);
    // Holds the process-wide timeout at patientTimeout until dropped.
    class Patience;
    // Holds the questions of one click's decision to clickDecisionBudget until dropped.
    class ClickBudget;
    void armPatientLook(Point p);
    // A hit becomes the pending hover and its dwell starts.
    void beginDwell(ButtonHit hit);
    void handleMove(bool force);
    void armRecheck(double after);
    void armTrailingCheck(double now);
    void dwellElapsed();
    void scheduleExit();
    void resetHover(bool notify);
    void zlog(std::string_view message);

    // Click interception.
    void installTap();
    void removeTap();
    bool isOverOwnWindow(Point p);
    EventRef handleTap(EventType type, EventRef event);
    // The green button a mouse-down at `p` falls on: the hover's or the dwell's button when
    // the click is on it, else the one a hit test finds.
    std::optional<ButtonHit> clickedButton(Point p);
    // Swallows the mouse-down and reports the click once the tap has answered. A hit the
    // tap decided without a round trip (`confirmed` false) is confirmed first, outside it.
    EventRef swallow(ButtonHit hit, bool confirmed);
    // After the tap has answered: whether the button of a click decided from the pointer's
    // last look still does something, re-found in its window when the window rebuilt its
    // title bar meanwhile.
    bool confirmClicked(ButtonHit& hit);

    Platform& platform_;
    std::string subsystem_; // this application's reverse-DNS identifier
    // Where the hit test's questions go: the platform's accessibility interface, or while a
    // click is decided, the click's budget in front of it.
    Accessibility* ax_;

    bool clickInterceptionActive_ = false;
    Registration moveMonitor_;
    std::optional<EventTap> tap_;
    Registration tapSource_; // the tap's run-loop source on the main run loop
    double lastProcessed_ = 0;
    AXElement systemWide_;
    // The button being dwelt on (a hover not yet begun), and the button of the active
    // hover; never both.
    std::optional<ButtonHit> pending_;
    std::optional<ButtonHit> active_;
    Registration trailingTimer_;
    Registration recheckTimer_;
    Registration dwellTimer_;
    Registration exitTimer_;
    Registration patientTimer_;
    bool timedOut_ = false;
    // The active hover's application did not answer confirmHoverButton in time.
    bool confirmGaveUp_ = false;
    // A click on the active hover's button was swallowed: once the pointer leaves the
    // button, the hover ends without a grace.
    bool hoverClicked_ = false;
    // The resting position last asked with patience, so that a hung application under a
    // still pointer is waited for once, not on every look.
    std::optional<Point> patientPoint_;
    bool swallowedDown_ = false;
    // Where on the desktop a green button can be at all, from the window list.
    TitleBarMap titleBars_;
    // Where the last processed pointer move found no green button (an answered hit test),
    // until the next look or hover.
    std::optional<Point> noButtonAt_;
};

} // namespace gridmere
