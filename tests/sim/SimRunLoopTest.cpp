#include "sim/SimRunLoop.hpp"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gridmere::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What ran, and the clock when it did.
struct Event {
    std::string name;
    double time;
    friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << e.name << "@" << e.time;
}

class SimRunLoopTest : public ::testing::Test {
protected:
    std::function<void()> record(std::string name) {
        return [this, name = std::move(name)] { events.push_back({name, loop.uptime()}); };
    }

    // Holds a timer or work item for the rest of the test.
    void keep(Registration registration) { held.push_back(std::move(registration)); }

    CallCounter counter;
    SimRunLoop loop{counter};
    std::vector<Event> events;
    std::vector<Registration> held;
};

TEST_F(SimRunLoopTest, RunsTimersAndWorkItemsInDeadlineOrderWithTiesInSchedulingOrder) {
    keep(loop.scheduleTimer(2, false, RunLoopMode::defaultMode, record("timer2")));
    keep(loop.postAfter(1, record("item1")));
    keep(loop.scheduleTimer(1, false, RunLoopMode::common, record("timer1")));
    keep(loop.postAfter(2, record("item2")));
    keep(loop.postAfter(0.5, record("item0.5")));
    loop.post(record("posted"));

    loop.runFor(3);

    EXPECT_THAT(events, ElementsAre(Event{"posted", 0}, Event{"item0.5", 0.5}, Event{"item1", 1},
                                    Event{"timer1", 1}, Event{"timer2", 2}, Event{"item2", 2}));
    EXPECT_EQ(loop.now(), 3);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimRunLoopTest, WorkPostedByATimerRunsBeforeTheNextLaterItem) {
    keep(loop.scheduleTimer(1, false, RunLoopMode::defaultMode, [&] {
        events.push_back({"timer", loop.uptime()});
        loop.post([&] {
            events.push_back({"posted", loop.uptime()});
            loop.post(record("posted by posted"));
        });
    }));
    keep(loop.postAfter(1.5, record("later item")));

    loop.runFor(2);

    EXPECT_THAT(events, ElementsAre(Event{"timer", 1}, Event{"posted", 1},
                                    Event{"posted by posted", 1}, Event{"later item", 1.5}));
}

TEST_F(SimRunLoopTest, ItemsScheduledWhileRunningFallDueWithinTheSameWindow) {
    keep(loop.postAfter(1, [&] {
        events.push_back({"first", loop.uptime()});
        keep(loop.postAfter(0.5, record("inside window")));
        keep(loop.scheduleTimer(1, false, RunLoopMode::defaultMode, record("timer inside window")));
        keep(loop.postAfter(5, record("beyond window")));
    }));

    loop.runFor(2);
    EXPECT_THAT(events, ElementsAre(Event{"first", 1}, Event{"inside window", 1.5},
                                    Event{"timer inside window", 2}));
    EXPECT_EQ(loop.pendingCount(), 1u);

    loop.runFor(4);
    EXPECT_EQ(events.back(), (Event{"beyond window", 6}));
}

TEST_F(SimRunLoopTest, DecimalWaitsThatAddUpToADeadlineReachIt) {
    // 0.7 + 0.1 is 0.7999999999999999 in binary: a scenario that waits 0.7 and then 0.1
    // for a 0.8-second item still expects it to have run.
    keep(loop.postAfter(0.8, record("item")));
    loop.runFor(0.7);
    loop.runFor(0.1);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "item");
}

TEST_F(SimRunLoopTest, RepeatingTimerFiresOnItsGridWithoutDrift) {
    int fires = 0;
    double last = 0;
    keep(loop.scheduleTimer(0.05, true, RunLoopMode::common, [&] {
        ++fires;
        last = loop.uptime();
    }));

    loop.runFor(100);

    EXPECT_EQ(fires, 2000);
    // Adding 0.05 two thousand times gives 99.99999999999646; log lines and dumps carry
    // these times, so the fire dates must stay on the grid.
    EXPECT_DOUBLE_EQ(last, 100);
}

TEST_F(SimRunLoopTest, RepeatingTimerSkipsMissedFiresInsteadOfBunchingThem) {
    keep(loop.scheduleTimer(1, true, RunLoopMode::defaultMode, record("tick")));

    // The main thread is stuck past three fire dates: one late fire, then back on the
    // grid of the original schedule.
    loop.blockFor(3.5);
    EXPECT_THAT(events, IsEmpty());
    loop.runFor(1.5);
    EXPECT_THAT(events, ElementsAre(Event{"tick", 3.5}, Event{"tick", 4}, Event{"tick", 5}));
    EXPECT_EQ(loop.timerCount(), 1u);
}

TEST_F(SimRunLoopTest, RepeatingTimerWhoseBlockTakesLongerThanItsIntervalSkipsFires) {
    bool slow = true;
    keep(loop.scheduleTimer(1, true, RunLoopMode::defaultMode, [&] {
        events.push_back({"tick", loop.uptime()});
        if (std::exchange(slow, false))
            loop.blockFor(2.5); // e.g. waiting on an unresponsive application
    }));

    loop.runFor(5);

    EXPECT_THAT(events, ElementsAre(Event{"tick", 1}, Event{"tick", 4}, Event{"tick", 5}));
    EXPECT_EQ(loop.now(), 5);
}

TEST_F(SimRunLoopTest, RepeatingTimerFarAlongTheClockFindsItsNextDateInOneStep) {
    // Where doubles are coarser than the interval (1.5 s next to 1e30 s), adding intervals
    // one at a time never passes the clock; the loop must still end, with the timer fired
    // once for the missed dates and its next date after the clock.
    loop.blockFor(1e30);
    int fires = 0;
    keep(loop.scheduleTimer(1.5, true, RunLoopMode::defaultMode, [&] { ++fires; }));
    loop.runFor(1e6);
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(loop.timerCount(), 1u);
    EXPECT_EQ(loop.now(), 1e30 + 1e6);
}

TEST_F(SimRunLoopTest, RepeatingTimerStaysOnItsGridAfterALongBlock) {
    // Ten billion missed dates are skipped in one step; the fires after them are on the grid.
    keep(loop.scheduleTimer(0.5, true, RunLoopMode::defaultMode, record("tick")));
    loop.blockFor(5e9 + 0.25);
    loop.runFor(1);
    EXPECT_THAT(events, ElementsAre(Event{"tick", 5e9 + 0.25}, Event{"tick", 5e9 + 0.5},
                                    Event{"tick", 5e9 + 1}));
}

TEST_F(SimRunLoopTest, ATurnThatRunsMoreThanItsLimitStops) {
    int fires = 0;
    keep(loop.scheduleTimer(0.001, true, RunLoopMode::defaultMode, [&] { ++fires; }));
    loop.setRunLimit(100);

    loop.runFor(0.1); // exactly the limit
    EXPECT_EQ(fires, 100);
    EXPECT_THROW(loop.runFor(1), RunLoopOverrun);
    EXPECT_EQ(fires, 200);
    // The stopped turn left the clock at its last fire; without a limit the loop runs
    // whatever falls due.
    EXPECT_DOUBLE_EQ(loop.now(), 0.2);
    loop.setRunLimit(std::nullopt);
    loop.runFor(1);
    EXPECT_EQ(fires, 1200);
}

TEST_F(SimRunLoopTest, NonPositiveIntervalIsRaisedInsteadOfSpinning) {
    int fires = 0;
    keep(loop.scheduleTimer(0, true, RunLoopMode::defaultMode, [&] { ++fires; }));
    loop.runFor(0.001);
    EXPECT_EQ(fires, 10);
}

TEST_F(SimRunLoopTest, DefaultModeTimersWaitWhileTrackingAndCommonOnesFire) {
    keep(loop.scheduleTimer(1, false, RunLoopMode::defaultMode, record("default")));
    keep(loop.scheduleTimer(1, true, RunLoopMode::defaultMode, record("default repeating")));
    keep(loop.scheduleTimer(1, false, RunLoopMode::common, record("common")));
    keep(loop.postAfter(1.5, record("work item"))); // the main queue is served in every mode

    loop.setTrackingMode(true);
    loop.runFor(3.5);
    EXPECT_THAT(events, ElementsAre(Event{"common", 1}, Event{"work item", 1.5}));

    events.clear();
    loop.setTrackingMode(false);
    loop.runFor(1);
    // Both late timers fire once when tracking ends; the repeating one then keeps its grid.
    EXPECT_THAT(events, ElementsAre(Event{"default", 3.5}, Event{"default repeating", 3.5},
                                    Event{"default repeating", 4}));
}

TEST_F(SimRunLoopTest, CancelledWorkItemsNeverRun) {
    Registration early = loop.postAfter(1, record("early"));
    Registration tied;
    keep(loop.postAfter(2, [&] {
        events.push_back({"canceller", loop.uptime()});
        tied.reset(); // due at the same instant, but not run yet
    }));
    tied = loop.postAfter(2, record("tied"));
    keep(loop.postAfter(3, record("kept")));

    early.reset();
    early.reset(); // twice: the emptied handle does nothing
    loop.runFor(4);

    EXPECT_THAT(events, ElementsAre(Event{"canceller", 2}, Event{"kept", 3}));
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimRunLoopTest, TimerInvalidatedByAnotherBlockAtTheSameDeadlineDoesNotFire) {
    Registration victim;
    keep(loop.scheduleTimer(1, false, RunLoopMode::defaultMode, [&] { victim.reset(); }));
    victim = loop.scheduleTimer(1, true, RunLoopMode::defaultMode, record("victim"));

    loop.runFor(3);

    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(SimRunLoopTest, TimerMayInvalidateItselfInsideItsBlock) {
    Registration repeating;
    int fires = 0;
    repeating = loop.scheduleTimer(1, true, RunLoopMode::defaultMode, [&] {
        if (++fires == 3)
            repeating.reset();
    });
    std::size_t timersWhileRunning = 0;
    std::size_t timersAfterReset = 0;
    Registration oneShot;
    oneShot = loop.scheduleTimer(1, false, RunLoopMode::defaultMode, [&] {
        timersWhileRunning = loop.timerCount();
        oneShot.reset();
        timersAfterReset = loop.timerCount();
    });

    loop.runFor(10);

    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(repeating);
    // A one-shot timer ends after its block, as NSTimer's: while it runs both timers are
    // scheduled, and invalidating it inside leaves only the repeating one.
    EXPECT_EQ(timersWhileRunning, 2u);
    EXPECT_EQ(timersAfterReset, 1u);
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimRunLoopTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrder) {
    std::vector<int> order;
    bool mainThreadSeenByWorker = true;
    bool allOnMainThread = true;
    std::thread worker([&] {
        mainThreadSeenByWorker = loop.isMainThread();
        for (int i = 0; i < 100; ++i)
            loop.post([&, i] {
                order.push_back(i);
                allOnMainThread = allOnMainThread && loop.isMainThread();
            });
    });
    worker.join();

    EXPECT_FALSE(mainThreadSeenByWorker);
    EXPECT_THAT(order, IsEmpty()); // nothing runs until the loop turns
    EXPECT_EQ(loop.pendingCount(), 100u);

    loop.runUntilIdle();

    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMainThread);
    EXPECT_EQ(loop.now(), 0);
}

TEST_F(SimRunLoopTest, BlockForMovesTheClockAndRunsNothing) {
    keep(loop.scheduleTimer(1, false, RunLoopMode::defaultMode, record("timer")));
    keep(loop.postAfter(2, record("item")));
    loop.post(record("posted"));

    loop.blockFor(5);

    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(loop.uptime(), 5);
    EXPECT_EQ(loop.pendingCount(), 3u);

    // Overdue things run, late and in deadline order, when the loop next turns.
    loop.runUntilIdle();
    EXPECT_THAT(events, ElementsAre(Event{"posted", 5}, Event{"timer", 5}, Event{"item", 5}));
}

// What a host driving the loop from a wall clock sleeps until.
TEST_F(SimRunLoopTest, NextDeadlineIsTheFirstThingThatMayRunNow) {
    EXPECT_EQ(loop.nextDeadline(), std::nullopt);

    auto timer = loop.scheduleTimer(2, true, RunLoopMode::defaultMode, record("poll"));
    auto item = loop.postAfter(3, record("item"));
    keep(loop.scheduleTimer(5, false, RunLoopMode::common, record("common")));
    EXPECT_EQ(loop.nextDeadline(), 2);

    loop.runFor(2.5);                  // the repeating timer moves on to its next fire date
    EXPECT_EQ(loop.nextDeadline(), 3); // the work item comes first now
    item.reset();
    EXPECT_EQ(loop.nextDeadline(), 4);

    loop.setTrackingMode(true); // default-mode timers wait; the common one does not
    EXPECT_EQ(loop.nextDeadline(), 5);
    loop.setTrackingMode(false);

    loop.blockFor(10); // overdue: due at once, never in the past
    EXPECT_EQ(loop.nextDeadline(), 12.5);
    loop.runUntilIdle();
    timer.reset();
    EXPECT_EQ(loop.nextDeadline(), std::nullopt);

    loop.post(record("posted")); // posted work is due now
    EXPECT_EQ(loop.nextDeadline(), 12.5);
}

TEST_F(SimRunLoopTest, PostHandlerHearsOfWorkPostedFromAnyThread) {
    std::atomic<int> woken = 0;
    loop.setPostHandler([&] { ++woken; });
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            loop.post(record("work"));
    });
    worker.join();
    loop.post(record("main"));
    EXPECT_EQ(woken, 11);
    EXPECT_THAT(events, IsEmpty()); // hearing of work does not run it

    loop.setPostHandler({});
    loop.post(record("unheard"));
    EXPECT_EQ(woken, 11);
    loop.runUntilIdle();
    EXPECT_EQ(events.size(), 12u);
}

TEST_F(SimRunLoopTest, CountsEveryPortCallByOperation) {
    RunLoop& port = loop;
    port.uptime();
    port.isMainThread();
    Registration timer = port.scheduleTimer(1, false, RunLoopMode::defaultMode, [] {});
    timer.reset();
    port.post([] {});
    Registration item = port.postAfter(1, [] {});
    item.reset();
    item.reset(); // an emptied handle calls nothing
    Registration ran = port.postAfter(0.5, [] {});
    loop.runFor(2); // driving the loop is not a port call
    ran.reset();    // DispatchWorkItem cancel on an item that has run: still a call

    EXPECT_EQ(counter.snapshot(), (std::map<std::string, std::uint64_t>{
                                      {"RunLoop.uptime", 1},
                                      {"RunLoop.isMainThread", 1},
                                      {"RunLoop.scheduleTimer", 1},
                                      {"RunLoop.invalidateTimer", 1},
                                      {"RunLoop.post", 1},
                                      {"RunLoop.postAfter", 2},
                                      {"RunLoop.cancel", 2},
                                  }));
}

TEST_F(SimRunLoopTest, HandlesDroppedAfterTheLoopIsGoneDoNothing) {
    Registration timer;
    Registration item;
    {
        CallCounter ownCounter;
        SimRunLoop gone{ownCounter};
        timer = gone.scheduleTimer(1, true, RunLoopMode::defaultMode, [] {});
        item = gone.postAfter(1, [] {});
        EXPECT_EQ(gone.timerCount(), 1u);
        EXPECT_EQ(gone.workItemCount(), 1u);
    }
    // Would touch a destroyed loop if the handles did not know it was gone (the
    // sanitizer build sees it).
    timer.reset();
    item.reset();
    EXPECT_FALSE(timer);
    EXPECT_FALSE(item);
}

} // namespace
} // namespace gridmere::sim
