#pragma once

#include <functional>

namespace gridmere {

// The quality-of-service classes of Dispatch's global queues that Gridmere uses.
enum class WorkPriority {
    utility,       // QOS_CLASS_UTILITY: long-running work the user is not waiting on
    userInitiated, // QOS_CLASS_USER_INITIATED: work the user is waiting for
};

// Dispatch's global concurrent queues: work off the main thread.
class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;

    // dispatch_async on the global queue of `priority`, then dispatch_async of the job's
    // result to the main queue: `job` runs on another thread, and the function it returns
    // (if any) runs afterwards on the main thread, in the main queue's order. A job runs
    // to completion whether or not anyone still wants its result; the returned function
    // decides what to do with it. Callable from the main thread.
    virtual void run(WorkPriority priority, std::function<std::function<void()>()> job) = 0;
};

} // namespace gridmere
