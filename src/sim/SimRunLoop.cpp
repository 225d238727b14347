#include "sim/SimRunLoop.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace gridmere::sim {

namespace {

// NSTimer replaces a non-positive interval with this one; it also keeps a repeating
// timer from firing forever within one instant.
constexpr double minimumTimerInterval = 0.0001;

// Deadlines within this of a window's end count as due. Decimal waits rarely add up
// exactly in binary (0.1 + 0.2 > 0.3), and a scenario that waits 0.1 and then 0.2 for
// a 0.3-second timer expects it to have fired.
constexpr double dueTolerance = 1e-9;

// The n of a repeating timer's first fire date start + n * interval that is after `clock`
// and after its previous one (`fired`), found in one step: a clock far along (or a timer
// left alone for a long wait) must not cost one addition per missed interval.
double nextFireNumber(double start, double interval, double fired, double clock) {
    double n = fired + 1;
    if (start + n * interval <= clock)
        n = std::floor((clock - start) / interval) + 1;
    // The division rounds; one more step makes up for a quotient rounded down.
    if (start + n * interval <= clock)
        n += 1;
    return n;
}

// Its fire date. Where doubles are coarser than the interval (a clock near 1e12 and a
// 0.0001-second timer) the grid date can equal the clock even for the next n; the timer
// then fires at the next date the clock can tell apart, so time always moves on.
double fireDate(double start, double interval, double n, double clock) {
    const double date = start + n * interval;
    return date > clock ? date : std::nextafter(clock, std::numeric_limits<double>::infinity());
}

// Deadline first, then the order in which things were scheduled.
using Slot = std::pair<double, std::uint64_t>;

} // namespace

struct SimRunLoop::State {
    struct Timer {
        double interval = 0;
        bool repeats = false;
        RunLoopMode mode = RunLoopMode::defaultMode;
        // Shared so the block survives its own invalidation while it runs.
        std::shared_ptr<std::function<void()>> block;
        // Fire dates are start + n * interval, computed rather than summed, so that a
        // 0.05-second poll is still on the grid after thousands of fires.
        double start = 0;
        // n of the next fire date: a whole number kept as a double, as it may pass any
        // integer type after a long enough run of a short timer.
        double fires = 1;
        Slot slot;
    };
    struct Entry {
        bool isTimer = false;
        std::uint64_t id = 0;
    };

    double clock = 0;
    bool tracking = false;
    std::uint64_t nextID = 1;
    std::uint64_t nextSequence = 0;

    std::map<ID, Timer> timers;
    std::map<ID, std::function<void()>> workItems;
    std::map<ID, Slot> workItemSlots;
    // Everything timed, in the order it falls due.
    std::map<Slot, Entry> queue;

    // The only state touched from other threads.
    mutable std::mutex postedMutex;
    std::deque<std::function<void()>> posted;
    std::function<void()> postHandler;

    Slot makeSlot(double deadline) { return {deadline, nextSequence++}; }

    // The first entry due by `end` that may run in the current mode.
    std::map<Slot, Entry>::iterator nextDue(double end) {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (it->first.first > end + dueTolerance)
                break;
            if (it->second.isTimer && tracking &&
                timers.at(it->second.id).mode == RunLoopMode::defaultMode)
                continue; // waits until tracking ends
            return it;
        }
        return queue.end();
    }
};

SimRunLoop::SimRunLoop(CallCounter& counter)
    : state_(std::make_unique<State>()), counter_(counter),
      mainThread_(std::this_thread::get_id()) {}

SimRunLoop::~SimRunLoop() = default;

std::chrono::system_clock::time_point SimRunLoop::currentDate() {
    counter_.count("RunLoop.currentDate");
    constexpr std::chrono::seconds epoch{1767225600}; // 2026-01-01T00:00:00Z
    const auto elapsed = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(now()));
    return std::chrono::system_clock::time_point(epoch) + elapsed;
}

double SimRunLoop::uptime() {
    counter_.count("RunLoop.uptime");
    return state_->clock;
}

bool SimRunLoop::isMainThread() {
    counter_.count("RunLoop.isMainThread");
    return std::this_thread::get_id() == mainThread_;
}

Registration SimRunLoop::scheduleTimer(double interval, bool repeats, RunLoopMode mode,
                                       std::function<void()> block) {
    counter_.count("RunLoop.scheduleTimer");
    auto& s = *state_;
    interval = std::max(interval, minimumTimerInterval);
    const ID id = s.nextID++;
    State::Timer timer{interval,
                       repeats,
                       mode,
                       std::make_shared<std::function<void()>>(std::move(block)),
                       s.clock,
                       1,
                       s.makeSlot(s.clock + interval)};
    s.queue.emplace(timer.slot, State::Entry{true, id});
    s.timers.emplace(id, std::move(timer));
    return lifetime_.registration([this, id] { invalidateTimer(id); });
}

void SimRunLoop::invalidateTimer(ID timer) {
    counter_.count("RunLoop.invalidateTimer");
    auto& s = *state_;
    auto it = s.timers.find(timer);
    if (it == s.timers.end())
        return;
    s.queue.erase(it->second.slot);
    s.timers.erase(it);
}

void SimRunLoop::post(std::function<void()> work) {
    counter_.count("RunLoop.post");
    std::function<void()> wake;
    {
        std::lock_guard lock(state_->postedMutex);
        state_->posted.push_back(std::move(work));
        wake = state_->postHandler;
    }
    if (wake)
        wake();
}

void SimRunLoop::setPostHandler(std::function<void()> handler) {
    std::lock_guard lock(state_->postedMutex);
    state_->postHandler = std::move(handler);
}

Registration SimRunLoop::postAfter(double delay, std::function<void()> work) {
    counter_.count("RunLoop.postAfter");
    auto& s = *state_;
    const ID id = s.nextID++;
    Slot slot = s.makeSlot(s.clock + std::max(delay, 0.0));
    s.queue.emplace(slot, State::Entry{false, id});
    s.workItems.emplace(id, std::move(work));
    s.workItemSlots.emplace(id, slot);
    return lifetime_.registration([this, id] { cancel(id); });
}

void SimRunLoop::cancel(ID item) {
    counter_.count("RunLoop.cancel");
    auto& s = *state_;
    auto it = s.workItemSlots.find(item);
    if (it == s.workItemSlots.end())
        return;
    s.queue.erase(it->second);
    s.workItems.erase(item);
    s.workItemSlots.erase(it);
}

void SimRunLoop::runFor(double seconds) {
    runUntil(state_->clock + std::max(seconds, 0.0));
}

void SimRunLoop::runUntilIdle() {
    runUntil(state_->clock);
}

void SimRunLoop::blockFor(double seconds) {
    seconds = std::max(seconds, 0.0);
    state_->clock += seconds;
    blockedSinceTurn_ += seconds;
}

void SimRunLoop::noteTurn() {
    longestStall_ = std::max(longestStall_, blockedSinceTurn_);
    blockedSinceTurn_ = 0;
}

double SimRunLoop::longestStall() const {
    return std::max(longestStall_, blockedSinceTurn_);
}

double SimRunLoop::takeLongestStall() {
    const double longest = longestStall();
    longestStall_ = 0;
    blockedSinceTurn_ = 0;
    return longest;
}

void SimRunLoop::setTrackingMode(bool tracking) {
    state_->tracking = tracking;
}

double SimRunLoop::now() const {
    return state_->clock;
}

std::size_t SimRunLoop::timerCount() const {
    return state_->timers.size();
}

std::size_t SimRunLoop::workItemCount() const {
    return state_->workItems.size();
}

std::optional<double> SimRunLoop::nextDeadline() const {
    {
        std::lock_guard lock(state_->postedMutex);
        if (!state_->posted.empty())
            return state_->clock;
    }
    auto& s = *state_;
    for (const auto& [slot, entry] : s.queue) {
        if (entry.isTimer && s.tracking && s.timers.at(entry.id).mode == RunLoopMode::defaultMode)
            continue;
        return std::max(slot.first, s.clock);
    }
    return std::nullopt;
}

std::size_t SimRunLoop::pendingCount() const {
    std::lock_guard lock(state_->postedMutex);
    return state_->timers.size() + state_->workItems.size() + state_->posted.size();
}

void SimRunLoop::setBeforePostedWork(std::function<void()> hook) {
    beforePostedWork_ = std::move(hook);
}

void SimRunLoop::drainPosted() {
    for (;;) {
        noteTurn();
        if (beforePostedWork_)
            beforePostedWork_();
        std::function<void()> work;
        {
            std::lock_guard lock(state_->postedMutex);
            if (state_->posted.empty())
                return;
            work = std::move(state_->posted.front());
            state_->posted.pop_front();
        }
        if (work)
            work();
    }
}

void SimRunLoop::setRunLimit(std::optional<std::uint64_t> limit) {
    runLimit_ = limit;
}

void SimRunLoop::runUntil(double end) {
    auto& s = *state_;
    drainPosted();
    std::uint64_t ran = 0;
    for (;;) {
        auto it = s.nextDue(end);
        if (it == s.queue.end())
            break;
        if (runLimit_ && ++ran > *runLimit_)
            throw RunLoopOverrun("more than " + std::to_string(*runLimit_) +
                                 " timers and work items fell due in one turn of the run loop");
        auto [slot, entry] = *it;
        s.queue.erase(it);
        noteTurn();
        // A late item (the clock was blocked past it, or it waited for tracking to
        // end) runs now; time never goes back.
        s.clock = std::max(s.clock, slot.first);

        if (entry.isTimer) {
            auto block = s.timers.at(entry.id).block;
            if (*block)
                (*block)();
            // The block may have invalidated its own timer. A one-shot timer stays valid
            // while its block runs and is invalidated after it, as NSTimer does.
            auto timer = s.timers.find(entry.id);
            if (timer != s.timers.end() && !timer->second.repeats) {
                s.timers.erase(timer);
            } else if (timer != s.timers.end()) {
                // The next fire date follows the previous one, not the moment the block
                // ran; dates already passed are skipped rather than fired in a burst.
                auto& t = timer->second;
                t.fires = nextFireNumber(t.start, t.interval, t.fires, s.clock);
                const double next = fireDate(t.start, t.interval, t.fires, s.clock);
                timer->second.slot = s.makeSlot(next);
                s.queue.emplace(timer->second.slot, State::Entry{true, entry.id});
            }
        } else {
            auto work = std::move(s.workItems.at(entry.id));
            s.workItems.erase(entry.id);
            s.workItemSlots.erase(entry.id);
            if (work)
                work();
        }
        drainPosted();
    }
    noteTurn();
    s.clock = std::max(s.clock, end);
}

} // namespace gridmere::sim
