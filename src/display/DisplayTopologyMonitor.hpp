#pragma once

#include "display/TopologySignature.hpp"
#include "platform/Platform.hpp"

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
// Owned by a shared_ptr: the work it posts holds it weakly. It hands itself to the display
// services without ownership, so it unregisters (stop) before it goes.
class DisplayTopologyMonitor : public std::enable_shared_from_this<DisplayTopologyMonitor> {
public:
    DisplayTopologyMonitor(Platform& platform, double debounceInterval);
    DisplayTopologyMonitor(Displays& displays, Screens& screens, RunLoop& runLoop,
                           double debounceInterval);
    ~DisplayTopologyMonitor();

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
    bool isStarted() const { return started_; }

private:
    static void displayReconfigCallback(DisplayID display, std::uint32_t flags, void* userInfo);
    void handle(std::uint32_t flags);
    void markFlux() { isInFlux_ = true; }
    void fireWillChangeOnce();
    void scheduleSettle();
    void settle();

    Displays& displays_;
    Screens& screens_;
    RunLoop& runLoop_;
    const double debounceInterval_;
    std::optional<WorkItemID> debounceItem_;
    std::optional<TopologySignature> lastReported_;
    bool started_ = false;
    bool willChangeFired_ = false;
    bool isInFlux_ = false;
    std::optional<ObserverToken> screenObserver_;
};

} // namespace gridmere
