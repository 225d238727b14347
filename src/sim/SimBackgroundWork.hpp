#pragma once

#include "platform/BackgroundWork.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimRunLoop.hpp"

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace gridmere::sim {

// Background jobs that really run on other threads, yet keep every run the same.
//
// A job does not start when it is handed over: it waits until the main run loop next
// turns (SimRunLoop calls settle() before each piece of posted work). Then every waiting
// job starts on a thread of its own, the main thread waits for all of them, and their
// results are posted to the run loop in the order the jobs were handed over. So jobs run
// concurrently with each other but never with the main thread — they may read the world —
// and their results land in a fixed order whatever the threads' timing. Counted as
// "BackgroundWork.run".
class SimBackgroundWork final : public BackgroundWork {
public:
    SimBackgroundWork(CallCounter& counter, SimRunLoop& runLoop);
    ~SimBackgroundWork() override;

    void run(WorkPriority priority, std::function<std::function<void()>()> job) override;

    // Runs every waiting job (see above); returns how many ran.
    std::size_t settle();
    std::size_t waitingCount() const;
    // Jobs finished since the start, and how many of them ran at each priority.
    std::size_t finishedCount() const;
    std::size_t finishedCount(WorkPriority priority) const;

    SimBackgroundWork(const SimBackgroundWork&) = delete;
    SimBackgroundWork& operator=(const SimBackgroundWork&) = delete;

private:
    struct Job {
        WorkPriority priority;
        std::function<std::function<void()>()> work;
    };

    CallCounter& counter_;
    SimRunLoop& runLoop_;
    mutable std::mutex mutex_;
    std::vector<Job> waiting_;
    std::size_t finishedUtility_ = 0;
    std::size_t finishedUserInitiated_ = 0;
};

} // namespace gridmere::sim
