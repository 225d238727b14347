#include "sim/SimBackgroundWork.hpp"

#include <thread>
#include <utility>

namespace gridmere::sim {

namespace {

// More threads than this at once gain nothing on the machines the simulation runs on;
// a larger batch of jobs runs in rounds.
constexpr std::size_t maxThreads = 8;

} // namespace

SimBackgroundWork::SimBackgroundWork(CallCounter& counter, SimRunLoop& runLoop)
    : counter_(counter), runLoop_(runLoop) {
    runLoop_.setBeforePostedWork([this] { settle(); });
}

SimBackgroundWork::~SimBackgroundWork() {
    // Jobs that never started are dropped with the desktop.
    runLoop_.setBeforePostedWork({});
}

void SimBackgroundWork::run(WorkPriority priority, std::function<std::function<void()>()> job) {
    counter_.count("BackgroundWork.run");
    std::lock_guard lock(mutex_);
    waiting_.push_back({priority, std::move(job)});
}

std::size_t SimBackgroundWork::settle() {
    std::vector<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(waiting_);
    }
    for (std::size_t first = 0; first < jobs.size(); first += maxThreads) {
        const std::size_t end = std::min(jobs.size(), first + maxThreads);
        std::vector<std::function<void()>> results(end - first);
        std::vector<std::thread> threads;
        threads.reserve(end - first);
        for (std::size_t i = first; i < end; ++i)
            threads.emplace_back([&jobs, &results, i, first] {
                // A job that throws hands nothing back, as a crashed block would not;
                // the exception must not end the process from a foreign thread.
                try {
                    if (jobs[i].work)
                        results[i - first] = jobs[i].work();
                } catch (...) {
                    results[i - first] = nullptr;
                }
            });
        for (auto& thread : threads)
            thread.join();
        for (std::size_t i = first; i < end; ++i) {
            {
                std::lock_guard lock(mutex_);
                ++(jobs[i].priority == WorkPriority::utility ? finishedUtility_
                                                             : finishedUserInitiated_);
            }
            if (results[i - first])
                runLoop_.post(std::move(results[i - first]));
        }
    }
    return jobs.size();
}

std::size_t SimBackgroundWork::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

std::size_t SimBackgroundWork::finishedCount() const {
    std::lock_guard lock(mutex_);
    return finishedUtility_ + finishedUserInitiated_;
}

std::size_t SimBackgroundWork::finishedCount(WorkPriority priority) const {
    std::lock_guard lock(mutex_);
    return priority == WorkPriority::utility ? finishedUtility_ : finishedUserInitiated_;
}

} // namespace gridmere::sim
