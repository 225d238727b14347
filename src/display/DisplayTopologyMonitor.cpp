#include "display/DisplayTopologyMonitor.hpp"

namespace gridmere {

DisplayTopologyMonitor::DisplayTopologyMonitor(Platform& platform, double debounceInterval)
    : DisplayTopologyMonitor(platform.displays, platform.screens, platform.runLoop,
                             debounceInterval) {}

DisplayTopologyMonitor::DisplayTopologyMonitor(Displays& displays, Screens& screens,
                                               RunLoop& runLoop, double debounceInterval)
    : displays_(displays), screens_(screens), runLoop_(runLoop),
      debounceInterval_(debounceInterval) {}

DisplayTopologyMonitor::~DisplayTopologyMonitor() {
    stop();
}

void DisplayTopologyMonitor::start() {
    if (started_)
        return;
    started_ = true;
    lastReported_ = TopologySignature::current(displays_, screens_);
    displays_.registerReconfigurationCallback(&displayReconfigCallback, this);
    // Screen-parameter changes (resolution, Dock, menu bar) come without a begin notice,
    // often after the windows have already been moved, so they never announce a change.
    screenObserver_ = screens_.addScreenParametersObserver([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->markFlux();
            self->scheduleSettle();
        }
    });
}

void DisplayTopologyMonitor::stop() {
    if (!started_)
        return;
    started_ = false;
    displays_.removeReconfigurationCallback(&displayReconfigCallback, this);
    if (screenObserver_) {
        screens_.removeScreenParametersObserver(*screenObserver_);
        screenObserver_.reset();
    }
    if (debounceItem_) {
        runLoop_.cancel(*debounceItem_);
        debounceItem_.reset();
    }
}

void DisplayTopologyMonitor::displayReconfigCallback(DisplayID, std::uint32_t flags,
                                                     void* userInfo) {
    // Every call counts, whichever display it concerns.
    if (userInfo == nullptr)
        return;
    static_cast<DisplayTopologyMonitor*>(userInfo)->handle(flags);
}

void DisplayTopologyMonitor::handle(std::uint32_t flags) {
    // May run on any thread: touch no state here, only hand the work to the main thread.
    const bool begin = (flags & displayflags::beginConfiguration) != 0;
    auto work = [weak = weak_from_this(), begin] {
        auto self = weak.lock();
        if (!self || !self->started_)
            return;
        if (begin)
            self->fireWillChangeOnce();
        self->markFlux();
        self->scheduleSettle();
    };
    if (runLoop_.isMainThread())
        work();
    else
        runLoop_.post(std::move(work));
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
    // Each event pushes the end of the change period back by the whole interval.
    if (debounceItem_)
        runLoop_.cancel(*debounceItem_);
    debounceItem_ = runLoop_.postAfter(debounceInterval_, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->settle();
    });
}

void DisplayTopologyMonitor::settle() {
    debounceItem_.reset();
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
