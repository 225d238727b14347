#pragma once

#include "platform/BackgroundWork.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimRunLoop.hpp"
#include "sim/SimWindowCapture.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gridmere::sim {

// Background jobs that really run on other threads, in one of two modes.
//
// Deterministic (the default), which keeps every run the same: a job does not start when
// it is handed over but waits until the main run loop next turns (SimRunLoop calls
// settle() before each piece of posted work). Then every waiting job starts on a thread of
// its own, the main thread waits for all of them, and their results are posted to the run
// loop in the order the jobs were handed over. So jobs run concurrently with each other but
// never with the main thread — they may read the world — and their results land in a fixed
// order whatever the threads' timing.
//
// Concurrent, for a host on a real clock (play): a job starts on a worker thread as soon as
// it is handed over, runs alongside the main thread and posts its result when it is done,
// as Dispatch does. Such a job must not read the live world, which the main thread goes on
// changing: what it may read of it (the window captures) is taken on the main thread at the
// hand-over (SimWindowCapture::handOver).
//
// Counted as "BackgroundWork.run".
class SimBackgroundWork final : public BackgroundWork {
public:
    SimBackgroundWork(CallCounter& counter, SimRunLoop& runLoop, SimWindowCapture& capture);
    // Jobs that never started are dropped; running ones are finished and their results
    // dropped with the desktop.
    ~SimBackgroundWork() override;

    void run(WorkPriority priority, std::function<std::function<void()>()> job) override;

    // Switches between the modes (main thread). Jobs still waiting for the loop to turn
    // run first, as deterministic mode runs them.
    void setConcurrent(bool concurrent);
    bool concurrent() const;

    // Deterministic mode: runs every waiting job (see above); returns how many ran.
    std::size_t settle();
    std::size_t waitingCount() const;
    // Jobs finished since the start, and how many of them ran at each priority.
    std::size_t finishedCount() const;
    std::size_t finishedCount(WorkPriority priority) const;

    SimBackgroundWork(const SimBackgroundWork&) = delete;
    SimBackgroundWork& operator=(const SimBackgroundWork&) = delete;

private:
    using Work = std::function<std::function<void()>()>;
    struct Job {
        WorkPriority priority;
        Work work;
    };

    // Runs one job, guarding against what it throws, and notes it finished.
    std::function<void()> finish(Job& job);
    // Concurrent mode: a worker takes jobs off the queue until the work is torn down.
    void workerLoop();

    CallCounter& counter_;
    SimRunLoop& runLoop_;
    SimWindowCapture& capture_;
    mutable std::mutex mutex_;
    std::vector<Job> waiting_; // deterministic mode
    std::size_t finishedUtility_ = 0;
    std::size_t finishedUserInitiated_ = 0;
    // Concurrent mode.
    bool concurrent_ = false;
    bool stopping_ = false;
    std::size_t idleWorkers_ = 0;
    std::deque<Job> queue_;
    std::condition_variable queued_;
    std::vector<std::thread> workers_;
};

} // namespace gridmere::sim
