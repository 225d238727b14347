#pragma once

#include "display/TopologySignature.hpp"
#include "platform/Platform.hpp"
#include "platform/Registration.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace gridmere {

// Turns the burst of system events a display change produces (attach, detach,
// arrangement, mirroring) into one onTopologyWillChange at the first sign of it, while the
// windows are still where the user left them, and one onTopologyChanged once the events
// have stopped for debounceInterval. Every settle is reported, changed id or not: deciding
// whether the setup is new is the receiver's business.
//
// Owned by a shared_ptr: its callbacks and the work it posts hold it weakly, and dropping
// it removes its callbacks and cancels a pending settle.
class DisplayTopologyMonitor : public std::enable_shared_from_this<DisplayTopologyMonitor> {
public:
    DisplayTopologyMonitor(Platform& platform, double debounceInterval);
    DisplayTopologyMonitor(Displays& displays, Screens& screens, RunLoop& runLoop,
                           double debounceInterval);

    DisplayTopologyMonitor(const DisplayTopologyMonitor&) = delete;
    DisplayTopologyMonitor& operator=(const DisplayTopologyMonitor&) = delete;

    // Slots, filled by the owner before start(). Called on the main thread.
    std::function<void(const TopologySignature&)> onTopologyChanged;
    std::function<void()> onTopologyWillChange; // at most once per change period

    void start();
    void stop();

    double debounceInterval() const { return debounceInterval_; }
    // True from the first event of a change until it settles.
    bool isInFlux() const { return isInFlux_; }
    // Run-loop uptime of the first event of the change in progress, or of the last one
    // that settled (still readable in onTopologyChanged); none before any change.
    std::optional<double> fluxBeganAt() const { return fluxBeganAt_; }
    bool isStarted() const { return started_; }

private:
    void handle(bool begin);
    void markFlux();
    void fireWillChangeOnce();
    void scheduleSettle();
    void settle();

    Displays& displays_;
    Screens& screens_;
    RunLoop& runLoop_;
    const double debounceInterval_;
    Registration reconfiguration_;
    Registration screenObserver_;
    Registration debounceItem_;
    std::optional<TopologySignature> lastReported_;
    bool started_ = false;
    bool willChangeFired_ = false;
    bool isInFlux_ = false;
    std::optional<double> fluxBeganAt_;
};

} // namespace gridmere
