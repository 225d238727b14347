#pragma once

#include "platform/Events.hpp"
#include "sim/CallCounter.hpp"
#include "sim/PortLifetime.hpp"
#include "sim/SimHotKeys.hpp"
#include "sim/SimPanels.hpp"
#include "sim/SimRunLoop.hpp"
#include "sim/SimStatusBar.hpp"
#include "sim/World.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::sim {

// One simulated input event. `key` names the key of a key event ("escape", "a", ...);
// `scroll` is a scroll-wheel event's delta in points (positive y: the content moves down,
// showing what is above).
class SimEvent final : public Event {
public:
    EventType type = EventType::null;
    std::uint64_t flags = 0;
    Point locationAX;
    std::string key;
    Point scroll;
    // Of a mouse-down: which click of a run of clicks it is (kCGMouseEventClickState,
    // NSEvent clickCount): 2 for the second click of a double click.
    int clickCount = 1;
};

// Where an event that no tap dropped went: the window under the pointer (for key events,
// the frontmost window), 0 for the desktop. `own`: a window of Gridmere itself.
struct Delivery {
    EventType type = EventType::null;
    std::uint64_t flags = 0;
    Point locationAX;
    std::string key;
    std::uint32_t window = 0;
    bool own = false;
    Point scroll;
    friend bool operator==(const Delivery&, const Delivery&) = default;
};

// How a simulated click is made. `click(at)` is a plain left click;
// `click(at, {.option = true})` holds the Option key; `click(at, {.right = true})` uses the
// right button.
struct ClickOptions {
    bool option = false; // the Option key is held
    bool right = false;  // the right button instead of the left
};

// The input system of the simulated Mac: the pointer, global monitors and event taps over
// the world, counted as "Events.<operation>".
//
// Gridmere's own panels are windows like any other here: events over them are bound for
// Gridmere and go to the panel's views (SimPanels), keys go to Gridmere only while one of
// its panels is the key window, and the global monitors never see any of them.
//
// An event goes through the event taps first (newest head-inserted tap first), each of
// which may drop it; a tap needs the Input Monitoring permission to be created, an enabled
// state and its run-loop source on the run loop to see anything. What no tap drops reaches
// the window under the pointer — an application's or Gridmere's own — and the global
// monitors, unless it is bound for Gridmere (they see only other applications' events).
// A window answers a click on a title-bar button (mouse-down and mouse-up on the same
// button) the way its application does (World::pressButton).
//
// The input operations (movePointer, glide, click, key) are what a user does; after each
// event the run loop turns once, as the real one does between events, so posted work has
// run before the next event.
class SimEvents final : public Events {
public:
    enum class TapDisabledReason { timeout, userInput };
    // How long a tap's callback may keep an event, in the time the simulated system
    // spends, before the system disables the tap by timeout and passes the event on as if
    // the tap were not there. The system does not document its limit; about a second is
    // what is observed.
    static constexpr double tapCallbackLimit = 1.0;

    SimEvents(World& world, CallCounter& counter, SimRunLoop& runLoop, SimPanels& panels);

    // Events
    Point mouseLocation() override;
    // Dropping a monitor's handle is counted as "Events.removeMonitor", a tap's as
    // "Events.tapEnable" and "Events.machPortInvalidate", a source's as
    // "Events.runLoopRemoveSource".
    Registration addGlobalMonitor(EventMask mask, std::function<void(EventRef)> handler) override;
    std::optional<EventTap> tapCreate(EventTapLocation location, EventTapPlacement placement,
                                      EventTapOptions options, EventMask mask,
                                      EventTapCallback callback) override;
    RunLoopSourceRef machPortCreateRunLoopSource(EventTapRef tap) override;
    Registration runLoopAddSource(RunLoopSourceRef source, RunLoopMode mode) override;
    void tapEnable(EventTapRef tap, bool enable) override;
    std::uint64_t eventGetFlags(EventRef event) override;
    Point eventGetLocation(EventRef event) override;
    std::uint16_t eventGetKeyCode(EventRef event) override;
    // The virtual key code of a key name ("escape" is 53), as an ANSI keyboard has it.
    static std::uint16_t keyCodeFor(const std::string& name);

    // --- What a user does -------------------------------------------------------------
    // Moves the pointer to p (accessibility coordinates): one mouse-moved event, or, with
    // the left button held, one left-mouse-dragged event (which mouse-moved monitors do not
    // see). As the window server does, a drag that began on a title bar moves that window,
    // keeping the point it was grabbed by under the pointer (re-taken when something else
    // moved or resized the window meanwhile), and one that began in the bottom-right
    // corner of a window resizes it (not below its minimum size, nor for a window that
    // cannot be moved or resized); a window never goes under the menu bar.
    void movePointer(Point p);
    // Moves the pointer to `to` in `steps` equal steps, step k at k * seconds / steps
    // from now, running the loop in between; ends `seconds` later at `to`. Steps run from
    // 1 to maxGlideSteps; seconds must be finite and not negative.
    static constexpr int maxGlideSteps = 100000;
    void glide(Point to, double seconds, int steps = 10);
    // Presses and releases a mouse button at the pointer.
    void click(ClickOptions how = {});
    // The same after moving the pointer to `at`: one mouse-moved event first.
    void click(Point at, ClickOptions how = {});
    // The two halves of a click, for a test that moves the pointer or breaks in between.
    // Option held at a left mouse-down stays held until its mouse-up: the drag events
    // between them carry it, as they do when a hand keeps the key down.
    void mouseDown(ClickOptions how = {});
    void mouseUp(ClickOptions how = {});
    // Turns the scroll wheel (or swipes) by `delta` points over whatever is under the
    // pointer.
    void scroll(Point delta);
    // Presses and releases a key: "escape", "return", "tab", "space", "left", "right",
    // "up", "down", "f1" to "f12" or one character, with the modifiers held. A combination
    // registered as a hot key goes to its holder alone (SimHotKeys).
    void key(const std::string& name, bool option = false, bool command = false,
             bool control = false, bool shift = false);
    static bool isKeyName(const std::string& name);
    // How far into a window's bottom-right corner a drag resizes it.
    static constexpr double resizeCorner = 14;
    // The window server counts a left mouse-down as the next click of a run (a double
    // click, a triple click) when it comes within the double-click interval of the one
    // before (NSEvent doubleClickInterval; the system's default) and about where it was,
    // whatever window either one went to.
    static constexpr double doubleClickInterval = 0.5;
    static constexpr double doubleClickRadius = 4;

    // The menu bar sees events after the taps and before any window: a click on a status
    // item, and everything while a menu is open, goes to it (as an event for Gridmere).
    void setStatusBar(SimStatusBar* statusBar) { statusBar_ = statusBar; }
    // The system's hot keys see every key down first.
    void setHotKeys(SimHotKeys* hotKeys) { hotKeys_ = hotKeys; }

    // --- Faults -----------------------------------------------------------------------
    // The system disables every enabled tap; each hears of it, through the disabled
    // notice sent to its callback, with the next event it would have seen.
    void disableTaps(TapDisabledReason reason);
    // Gridmere's main thread is busy for `seconds` from now (a long piece of its own work,
    // or a call that waits on an unresponsive application). The clock does not move now:
    // events bound for Gridmere's taps that arrive before the block is over wait for it.
    // Past tapCallbackLimit the system disables the taps by timeout and the events go on
    // untouched; a shorter wait only delays the event (the clock moves to the block's end
    // with nothing of Gridmere's run meanwhile). Timers of a `wait` inside the block are
    // not held back: the block is felt by input only.
    static constexpr double maxMainThreadBlock = 3600;
    void blockMainThread(double seconds);

    // --- Observation ------------------------------------------------------------------
    const std::vector<Delivery>& deliveries() const { return deliveries_; }
    // The left mouse-downs and mouse-ups the system delivered to each window since it
    // opened (windows that never got one are absent), so a click lost or doubled shows.
    struct Received {
        std::uint64_t mouseDown = 0;
        std::uint64_t mouseUp = 0;
    };
    Received received(std::uint32_t window) const;
    // How Gridmere's taps held clicks (mouse button events) in their callbacks: how many
    // were held, the accessibility calls made while one was held, and the longest hold.
    struct Holds {
        std::uint64_t clicks = 0;
        std::uint64_t accessibilityCalls = 0;
        double longest = 0;
    };
    const Holds& holds() const { return holds_; }
    void clearDeliveries() { deliveries_.clear(); }
    // The taps not invalidated, in the order they see events; whether one is enabled.
    std::size_t tapCount() const { return taps_.size(); }
    std::vector<EventTapRef> tapRefs() const;
    bool tapEnabled(EventTapRef tap) const;
    // The modes the tap's run-loop source is in (none if it is on no run loop).
    std::vector<RunLoopMode> tapSourceModes(EventTapRef tap) const;
    std::size_t monitorCount() const { return monitors_.size(); }

private:
    struct Tap {
        EventTapRef ref = 0;
        EventTapOptions options = EventTapOptions::defaultTap;
        EventMask mask = 0;
        EventTapCallback callback;
        bool enabled = true;
        std::optional<RunLoopSourceRef> source;
        std::vector<RunLoopMode> sourceModes;
        std::optional<EventType> pendingNotice;
    };
    struct Monitor {
        EventMask mask = 0;
        std::function<void(EventRef)> handler;
    };
    // What a drag with the left button does to the window it began on.
    enum class Grab { none, move, resize };
    // Where the last left mouse-down went (window 0: the desktop), and whether it was one
    // of Gridmere's: its drags and its mouse-up go there too, wherever the pointer is and
    // whatever has closed or slid under it since.
    struct DownTarget {
        std::uint32_t window = 0;
        bool own = false;
    };
    // A left mouse-down that reached a window part, waiting for its mouse-up.
    struct Press {
        std::uint32_t window = 0;
        HitResult hit;
        bool option = false;
        Grab grab = Grab::none;
        Point start;     // where the button went down
        Rect startFrame; // the window's frame then
        // A move: the grabbed point relative to the window's origin, the frame the drag
        // last gave the window and where the pointer was then.
        Point grabOffset;
        Rect placed;
        Point last;
    };

    // The system's dispatch of one event: taps, then the window and the monitors.
    void dispatch(SimEvent event);
    void button(EventType type, bool option);
    void deliver(const SimEvent& event);
    // Events bound for Gridmere's own windows wait for its main thread like its taps do.
    void waitForMainThread();
    // The window server's part of a drag: moves or resizes the grabbed window.
    void follow(Press& press, Point p);
    Tap* findTap(EventTapRef ref);
    const Tap* findTap(EventTapRef ref) const;
    Tap* tapWithSource(RunLoopSourceRef source);
    void removeMonitor(std::uint64_t monitor);
    void runLoopRemoveSource(RunLoopSourceRef source, RunLoopMode mode);
    void machPortInvalidate(EventTapRef tap);

    World& world_;
    CallCounter& counter_;
    SimRunLoop& runLoop_;
    SimPanels& panels_;
    std::vector<Tap> taps_; // in the order they see events
    std::map<std::uint64_t, Monitor> monitors_;
    std::uint64_t nextRef_ = 1;
    std::optional<Press> press_;
    std::optional<DownTarget> down_;
    std::map<std::uint32_t, Received> received_;
    Holds holds_;
    bool leftDown_ = false;   // the left button is held (whatever it went down on)
    bool optionHeld_ = false; // Option went down with the left button and is held with it
    // The last left mouse-down, for counting clicks.
    struct LastClick {
        Point at;
        double time = 0;
        int count = 0;
    };
    std::optional<LastClick> lastClick_;
    std::vector<Delivery> deliveries_;
    PortLifetime lifetime_;
    SimStatusBar* statusBar_ = nullptr;
    SimHotKeys* hotKeys_ = nullptr;
    double mainBusyUntil_ = 0; // virtual time at which Gridmere's main thread is free again
};

} // namespace gridmere::sim
