#pragma once

#include "platform/Registration.hpp"

#include <chrono>
#include <functional>

namespace gridmere {

enum class RunLoopMode { defaultMode, common };

// The main run loop with NSTimer, main-queue dispatch and cancellable work items.
// Everything runs on the main thread; `post` is the only call allowed from any thread.
class RunLoop {
public:
    virtual ~RunLoop() = default;

    // NSProcessInfo systemUptime: monotonic seconds.
    virtual double uptime() = 0;
    // NSDate date: the current calendar time (for dating files, never for timing).
    virtual std::chrono::system_clock::time_point currentDate() = 0;
    // NSThread isMainThread.
    virtual bool isMainThread() = 0;

    // NSTimer scheduledTimerWithTimeInterval:repeats:block:, added in the given mode.
    // A repeating timer fires every `interval` until invalidated. Dropping the handle is
    // NSTimer invalidate; for a timer that has finished it does nothing.
    virtual Registration scheduleTimer(double interval, bool repeats, RunLoopMode mode,
                                       std::function<void()> block) = 0;

    // dispatch_async to the main queue. Thread-safe; runs in posting order.
    virtual void post(std::function<void()> work) = 0;
    // dispatch_after on the main queue with a DispatchWorkItem. Dropping the handle is
    // DispatchWorkItem cancel: a cancelled item does not run; once it has run, nothing.
    virtual Registration postAfter(double delay, std::function<void()> work) = 0;
};

} // namespace gridmere
