#pragma once

#include "core/ScreenGeometry.hpp"
#include "core/WindowPlacing.hpp"
#include "display/DisplayTopologyMonitor.hpp"
#include "display/ProfileStore.hpp"
#include "display/ScreenSnapshot.hpp"
#include "display/TopologySignature.hpp"
#include "display/WindowStateWatch.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gridmere {

// Remembers where the user's windows are on each display setup and puts them back when
// that setup returns.
//
// It captures the layout of the current setup into its profile at three moments: at the
// first sign of a display change (while the windows are still where the user left them),
// periodically while the user works (only when the windows' ids or integral frames
// changed since the last tick) and on demand. When a change settles on a setup with
// another id, the new setup's saved layout is restored if autoRestore is on; periodic
// capture then rests for three seconds while the windows settle.
//
// Listing the windows and moving them asks every application, and applications take a
// few milliseconds a call: a capture or a restore is work in pieces (the placer's
// listWindows and setFrames, PacedWork), the run loop turning between them, finished by a
// later turn. The capture at the first sign of a display change takes the windows' places
// from the window list read at that moment, before the system moves anything; the
// applications are asked afterwards only for what the list lacks (titles, full screen).
// Work under way that a newer one makes pointless (a periodic capture when the displays
// begin to change, a restore when another begins) is dropped; nothing else is.
//
// Owned by a shared_ptr: the closures it gives the monitor and its timer hold it weakly.
// Dropping it stops what start() started: the timer, the monitor and the monitor's slots,
// and any capture or restore under way. Main thread only.
class TopologyRecallService : public std::enable_shared_from_this<TopologyRecallService> {
public:
    static constexpr const char* autoRestoreKey = "gridmere.autoRestore";
    static constexpr const char* autoCaptureIntervalKey = "gridmere.autoCaptureInterval";
    static constexpr double defaultAutoCaptureInterval = 5.0;
    // How long periodic capture rests after a settled change.
    static constexpr double settleRest = 3.0;
    // Most placements a profile keeps; the oldest go first.
    static constexpr std::size_t placementLimit = 300;

    // Reads the current setup; starts nothing.
    TopologyRecallService(Platform& platform, std::shared_ptr<WindowPlacing> placer,
                          std::shared_ptr<ProfileStore> store,
                          std::shared_ptr<DisplayTopologyMonitor> monitor);

    TopologyRecallService(const TopologyRecallService&) = delete;
    TopologyRecallService& operator=(const TopologyRecallService&) = delete;

    // Ensures a profile for the current setup, takes over the monitor's two slots, starts
    // the monitor and the periodic capture timer. Calling it again refills the slots and
    // restarts the timer (with the interval read anew).
    void start();

    // "gridmere.autoRestore", read on every access; anything but a stored Boolean reads
    // as true. The setter stores the Boolean.
    bool autoRestore() const;
    // The setting a stored preference value gives: a Boolean as it is, anything else true.
    static bool autoRestoreFrom(const std::optional<PlistValue>& stored);
    void setAutoRestore(bool enabled);
    // "gridmere.autoCaptureInterval" in seconds, read on every access; any stored number
    // counts, anything else reads as 5. Not above 0: no periodic capture. The timer takes
    // the value only when it is scheduled, at start().
    double autoCaptureInterval() const;

    // Captures the current layout into the current setup's profile, whatever phase the
    // service is in: lists the windows now and writes when the listing is over. While a
    // restore is under way the capture follows it. Does nothing (creates no profile,
    // writes nothing) when no window can be captured.
    void captureCurrent();
    // Moves the windows to the current setup's saved layout; `done`, if given, is told the
    // number of moves made (not checked for success) once they are. A restore under way is
    // replaced (and does not report).
    void restore(std::function<void(int)> done = {});
    // Whether a capture or a restore is under way.
    bool busy() const { return !works_.empty(); }

    // After each settled change: the new signature and the number of windows restored.
    std::function<void(const TopologySignature&, int)> onTopologyHandled;

    // The setup the service takes as current: read at creation and at every settled change.
    const TopologySignature& currentSignature() const { return currentSignature_; }

    // The screen a window frame belongs to: the one under its centre, else the one that
    // holds the largest part of it (the earlier screen on a tie, so a frame on no screen
    // at all falls to the first one). None only without screens.
    static std::optional<Screen> screenForAX(Screens& screens, Displays& displays,
                                             const Rect& rect);
    // Whether the window element says it is in full screen ("AXFullScreen" is a Boolean
    // true). The frame is not consulted.
    static bool isFullscreen(Accessibility& accessibility, const AXElement& element,
                             const Rect& frame);

private:
    void topologyWillChange();
    // Compares the setup as the system reports it with the current one; when they differ,
    // a change went unannounced and is handled as a settled one. Returns whether it
    // differed. Only between changes: at an announcement the change may already be under
    // way by the time its callback reaches the main thread.
    bool adoptSetupChangedUnannounced();
    void topologyDidChange(const TopologySignature& signature);
    void scheduleTimer();
    void idleTick();
    // A capture or a restore under way: the handles of its listing, its reading of the
    // windows' full-screen flags and its moves, each phase started by the one before.
    struct Work {
        enum class Kind { periodic, onDemand, announcing, restoring };
        Kind kind;
        TopologySignature setup;        // the setup it works for, as it was when it began
        std::uint64_t setupEntered = 0; // setupsEntered_ then
        // For a capture at an announcement, the screens as they were then, where the
        // windows' frames were taken.
        std::optional<ScreenSnapshot> screens;
        Registration listing, reading, moving;
    };
    using WorkPtr = std::shared_ptr<Work>;
    WorkPtr beginWork(Work::Kind kind);
    bool underWay(const WorkPtr& work) const;
    bool anyUnderWay(std::initializer_list<Work::Kind> kinds) const;
    void drop(std::initializer_list<Work::Kind> kinds);
    void finish(const WorkPtr& work);
    // Lists the windows for a capture of `kind` and captures those not in full screen.
    void startCapture(Work::Kind kind);
    // Reads the full-screen flag of each listed window, one a step, and hands the windows
    // not in full screen to `then`; what it reads is kept in known_, and with `prune` the
    // windows not listed are forgotten there.
    void readFullScreen(const WorkPtr& work, std::vector<PlacedWindow> windows, bool prune,
                        std::function<void(std::vector<PlacedWindow>)> then);
    // Captures the layout of these windows (none in full screen) into the profile of the
    // work's setup; an announcing work: at the first sign of a display change.
    void capture(const Work& work, const std::vector<PlacedWindow>& windows);
    // The moves that put these windows (none in full screen) to the saved placements.
    std::vector<FrameMove> restoreMoves(const std::vector<PlacedWindow>& windows,
                                        const TopologySignature& setup,
                                        const DisplayProfile& profile);
    // When periodic capture and the capture at an announcement may run again: a while
    // after a settle, and not while a restore moves the windows.
    double suspendedUntil() const;
    // After a restore at a settle: the rest starts now that the windows are placed.
    void settled(const TopologySignature& signature, int restored);
    // The bundle identifier of the process, if it runs and has one.
    std::optional<std::string> bundleIdentifier(std::int32_t pid);

    Platform& platform_;
    std::shared_ptr<WindowPlacing> placer_;
    std::shared_ptr<ProfileStore> store_;
    std::shared_ptr<DisplayTopologyMonitor> monitor_;
    TopologySignature currentSignature_;
    Registration idleTimer_;
    Registration monitoring_;     // the monitor started and its slots taken over
    WindowStateWatch stateWatch_; // what periodic capture saw last
    // The display (UUID) each window was captured on last, by window number, since the
    // setup was entered.
    std::unordered_map<std::uint32_t, std::string> lastCapturedDisplay_;
    double captureSuspendedUntil_; // run-loop uptime; the distant past until a change
    // What the last listings learnt of each window, by number: its title and whether it was
    // in full screen. A window the system moves at a display change before it could be
    // asked is captured with these and the place the window list showed.
    struct Known {
        std::string title;
        bool fullscreen = false;
    };
    std::unordered_map<std::uint32_t, Known> known_;
    std::vector<WorkPtr> works_; // under way, oldest first
    bool captureAfterRestore_ = false;
    std::uint64_t setupsEntered_ = 0; // settled changes so far
    bool inFlux_ = false;
    bool restoredAtLastSettle_ = false; // the last settled change moved windows
};

} // namespace gridmere
