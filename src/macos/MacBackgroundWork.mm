// The BackgroundWork port: Dispatch's global queues, with each job's result handed back to
// the main thread in the main queue's order.

#import "macos/Cocoa.h"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

namespace {

struct Job {
    std::function<std::function<void()>()> work;
};

// Runs on a queue's thread; owns the job from here on.
void runJob(void* context) {
    std::unique_ptr<Job> job(static_cast<Job*>(context));
    if (auto result = job->work())
        postToMain(std::move(result));
}

} // namespace

void MacBackgroundWork::run(WorkPriority priority, std::function<std::function<void()>()> job) {
    const auto qos =
        priority == WorkPriority::utility ? QOS_CLASS_UTILITY : QOS_CLASS_USER_INITIATED;
    auto owned = std::make_unique<Job>(Job{std::move(job)});
    dispatch_async_f(dispatch_get_global_queue(qos, 0), owned.release(), runJob);
}

} // namespace gridmere::macos
