#pragma once

#include "platform/RunLoop.hpp"
#include "sim/CallCounter.hpp"
#include "sim/PortLifetime.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace gridmere::sim {

// The main run loop on a virtual clock. Time moves only when the owner advances it
// (runFor) or when the simulated system itself spends time (blockFor: a call that waits
// for an unresponsive application). Due timers and delayed work run in deadline order
// (ties in scheduling order); posted work runs in posting order before time moves on.
// A turn of the loop ran more timers and work items than its limit allows.
class RunLoopOverrun : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SimRunLoop final : public RunLoop {
public:
    explicit SimRunLoop(CallCounter& counter);

    // RunLoop
    double uptime() override;
    // A fixed date (2026-01-01 00:00:00 UTC) plus virtual time, so runs are reproducible.
    std::chrono::system_clock::time_point currentDate() override;
    bool isMainThread() override;
    // Dropping a timer's handle is counted as "RunLoop.invalidateTimer", a work item's as
    // "RunLoop.cancel".
    Registration scheduleTimer(double interval, bool repeats, RunLoopMode mode,
                               std::function<void()> block) override;
    void post(std::function<void()> work) override;
    Registration postAfter(double delay, std::function<void()> work) override;

    // Driving the loop (main thread only).
    // Runs posted work, then every timer and work item due up to now + seconds, in order,
    // with the clock set to each one's deadline as it runs; ends with the clock at
    // now + seconds and posted work drained.
    void runFor(double seconds);
    // Runs posted work and anything already due, without moving the clock.
    void runUntilIdle();
    // The main thread is blocked for `seconds` (e.g. waiting on an unresponsive
    // application): the clock moves, nothing runs until the loop turns again.
    void blockFor(double seconds);
    // The longest time the main thread spent without getting back to its loop: the time
    // blocked (blockFor) within one timer, work item, piece of posted work or anything
    // else run between two turns (an event handler, a script's direct call), since the
    // start or the last takeLongestStall. Virtual seconds; what it spent running its own
    // code is not modelled.
    double longestStall() const;
    // The same, and a new span begins.
    double takeLongestStall();
    // Timers added in the default mode fire only while the loop is in its default mode;
    // common-mode timers fire in any mode (e.g. while a menu is tracking).
    void setTrackingMode(bool tracking);
    // Runs before each piece of posted work is taken, and once more when none is left:
    // background jobs finish there and post their results (SimBackgroundWork). Empty:
    // nothing runs.
    void setBeforePostedWork(std::function<void()> hook);

    // The most timers and work items one turn of the loop (runFor, runUntilIdle) may run;
    // past it the turn stops with RunLoopOverrun. None by default. A script that waits a
    // long time next to a very short repeating timer (a Mac would fire it 10,000 times a
    // second) would otherwise keep its run busy for hours.
    void setRunLimit(std::optional<std::uint64_t> limit);

    double now() const;
    // Timers scheduled and not invalidated (a one-shot one counts until its block has run).
    std::size_t timerCount() const;
    // Work items neither run nor cancelled.
    std::size_t workItemCount() const;
    // When the loop next has something to run: now while posted work waits, else the
    // deadline of the first timer or work item that may run in the current mode; none
    // when nothing is scheduled. A host driving the loop from a real clock sleeps until
    // then (or until its own input arrives).
    std::optional<double> nextDeadline() const;
    // Called on the posting thread after each `post`, so that a host asleep in its own
    // event wait wakes up and turns the loop. Empty: nobody is told.
    void setPostHandler(std::function<void()> handler);
    std::size_t pendingCount() const; // timers + work items + posted work

    SimRunLoop(const SimRunLoop&) = delete;
    SimRunLoop& operator=(const SimRunLoop&) = delete;
    ~SimRunLoop() override;

private:
    // Timers, delayed work and the posted queue; defined in SimRunLoop.cpp.
    struct State;
    using ID = std::uint64_t;
    void invalidateTimer(ID timer);
    void cancel(ID item);
    // Runs everything due up to `end` (see runFor); the clock never moves backwards.
    void runUntil(double end);
    void drainPosted();
    // The loop has the thread back: the time blocked since the last turn ends there.
    void noteTurn();

    std::unique_ptr<State> state_;
    std::optional<std::uint64_t> runLimit_;
    CallCounter& counter_;
    std::thread::id mainThread_;
    PortLifetime lifetime_;
    std::function<void()> beforePostedWork_;
    double blockedSinceTurn_ = 0;
    double longestStall_ = 0;
};

} // namespace gridmere::sim
