#pragma once

#include "core/ScreenGeometry.hpp"
#include "core/WindowPlacing.hpp"
#include "display/DisplayTopologyMonitor.hpp"
#include "display/ProfileStore.hpp"
#include "display/TopologySignature.hpp"
#include "display/WindowStateWatch.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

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
// Owned by a shared_ptr: the closures it gives the monitor and its timer hold it weakly.
// Dropping it stops what start() started: the timer, the monitor and the monitor's slots.
// Main thread only.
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

    // Captures the current layout into the current setup's profile now, whatever phase
    // the service is in. Does nothing (creates no profile, writes nothing) when no window
    // can be captured.
    void captureCurrent();
    // Moves the windows to the current setup's saved layout and returns the number of
    // moves made (not checked for success).
    int restore();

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
    // Captures the layout of these windows into the current setup's profile; `announcing`:
    // at the first sign of a display change.
    void capture(const std::vector<PlacedWindow>& windows, bool announcing = false);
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
    bool inFlux_ = false;
    bool restoredAtLastSettle_ = false; // the last settled change moved windows
};

} // namespace gridmere
