#include "sim/SimBackgroundWork.hpp"

#include <utility>

namespace gridmere::sim {

namespace {

// More threads than this at once gain nothing on the machines the simulation runs on;
// a larger batch of jobs runs in rounds (deterministic mode), or queues for a worker.
constexpr std::size_t maxThreads = 8;

} // namespace

SimBackgroundWork::SimBackgroundWork(CallCounter& counter, SimRunLoop& runLoop,
                                     SimWindowCapture& capture)
    : counter_(counter), runLoop_(runLoop), capture_(capture) {
    runLoop_.setBeforePostedWork([this] { settle(); });
}

SimBackgroundWork::~SimBackgroundWork() {
    runLoop_.setBeforePostedWork({});
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    queued_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

void SimBackgroundWork::run(WorkPriority priority, std::function<std::function<void()>()> job) {
    counter_.count("BackgroundWork.run");
    std::unique_lock lock(mutex_);
    if (!concurrent_) {
        waiting_.push_back({priority, std::move(job)});
        return;
    }
    lock.unlock();
    // Taken here, on the main thread: the job must find the world as it is now.
    Work work = capture_.handOver(std::move(job));
    lock.lock();
    queue_.push_back({priority, std::move(work)});
    if (queue_.size() > idleWorkers_ && workers_.size() < maxThreads)
        workers_.emplace_back([this] { workerLoop(); });
    lock.unlock();
    queued_.notify_one();
}

void SimBackgroundWork::setConcurrent(bool concurrent) {
    settle();
    std::lock_guard lock(mutex_);
    concurrent_ = concurrent;
}

bool SimBackgroundWork::concurrent() const {
    std::lock_guard lock(mutex_);
    return concurrent_;
}

std::function<void()> SimBackgroundWork::finish(Job& job) {
    std::function<void()> result;
    // A job that throws hands nothing back, as a crashed block would not; the exception
    // must not end the process from a foreign thread.
    try {
        if (job.work)
            result = job.work();
    } catch (...) {
        result = nullptr;
    }
    std::lock_guard lock(mutex_);
    ++(job.priority == WorkPriority::utility ? finishedUtility_ : finishedUserInitiated_);
    return result;
}

void SimBackgroundWork::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ++idleWorkers_;
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idleWorkers_;
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        auto result = finish(job);
        // The run loop takes work from any thread and wakes a host asleep in its wait.
        if (result)
            runLoop_.post(std::move(result));
    }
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
            threads.emplace_back(
                [this, &jobs, &results, i, first] { results[i - first] = finish(jobs[i]); });
        for (auto& thread : threads)
            thread.join();
        for (std::size_t i = first; i < end; ++i)
            if (results[i - first])
                runLoop_.post(std::move(results[i - first]));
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
