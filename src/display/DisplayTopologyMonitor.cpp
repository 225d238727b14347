#include "display/DisplayTopologyMonitor.hpp"

#include "platform/Weakly.hpp"

namespace gridmere {

DisplayTopologyMonitor::DisplayTopologyMonitor(Platform& platform, double debounceInterval)
    : DisplayTopologyMonitor(platform.displays, platform.screens, platform.runLoop,
                             debounceInterval) {}

DisplayTopologyMonitor::DisplayTopologyMonitor(Displays& displays, Screens& screens,
                                               RunLoop& runLoop, double debounceInterval)
    : displays_(displays), screens_(screens), runLoop_(runLoop),
      debounceInterval_(debounceInterval) {}

void DisplayTopologyMonitor::start() {
    if (started_)
        return;
    started_ = true;
    lastReported_ = TopologySignature::current(displays_, screens_);
    // Every call counts, whichever display it concerns. It may come on any thread: it
    // touches no state there, only hands the work to the main thread.
    reconfiguration_ = displays_.registerReconfigurationCallback(
        [weak = weak_from_this(), &runLoop = runLoop_](DisplayID, std::uint32_t flags) {
            auto work = weakly(weak, [begin = (flags & displayflags::beginConfiguration) != 0](
                                         DisplayTopologyMonitor& self) { self.handle(begin); });
            if (runLoop.isMainThread())
                work();
            else
                runLoop.post(std::move(work));
        });
    // Screen-parameter changes (resolution, Dock, menu bar) come without a begin notice,
    // often after the windows have already been moved, so they never announce a change.
    screenObserver_ = screens_.addScreenParametersObserver(
        weakly(weak_from_this(), [](DisplayTopologyMonitor& self) {
            self.markFlux();
            self.scheduleSettle();
        }));
}

void DisplayTopologyMonitor::stop() {
    if (!started_)
        return;
    started_ = false;
    reconfiguration_.reset();
    screenObserver_.reset();
    debounceItem_.reset();
}

void DisplayTopologyMonitor::handle(bool begin) {
    // A call posted before stop() may still arrive.
    if (!started_)
        return;
    if (begin)
        fireWillChangeOnce();
    markFlux();
    scheduleSettle();
}

void DisplayTopologyMonitor::markFlux() {
    if (!isInFlux_)
        fluxBeganAt_ = runLoop_.uptime();
    isInFlux_ = true;
}

void DisplayTopologyMonitor::fireWillChangeOnce() {
    if (willChangeFired_)
        return;
    willChangeFired_ = true;
    if (auto callback = onTopologyWillChange)
        callback();
}

void DisplayTopologyMonitor::scheduleSettle() {
    if (!started_)
        return;
    // Each event pushes the end of the change period back by the whole interval: the
    // assignment cancels the item it replaces.
    debounceItem_ = runLoop_.postAfter(debounceInterval_,
                                       weakly(weak_from_this(), &DisplayTopologyMonitor::settle));
}

void DisplayTopologyMonitor::settle() {
    debounceItem_.release(); // it has run: nothing left to cancel
    willChangeFired_ = false;
    isInFlux_ = false;
    lastReported_ = TopologySignature::current(displays_, screens_);
    // The slot may be refilled while it runs: call a copy, with a copy of the signature.
    if (auto callback = onTopologyChanged) {
        auto signature = *lastReported_;
        callback(signature);
    }
}

} // namespace gridmere
