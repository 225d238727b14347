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

    CallCounter counter;
    SimRunLoop loop{counter};
    std::vector<Event> events;
};

TEST_F(SimRunLoopTest, RunsTimersAndWorkItemsInDeadlineOrderWithTiesInSchedulingOrder) {
    loop.scheduleTimer(2, false, RunLoopMode::defaultMode, record("timer2"));
    loop.postAfter(1, record("item1"));
    loop.scheduleTimer(1, false, RunLoopMode::common, record("timer1"));
    loop.postAfter(2, record("item2"));
    loop.postAfter(0.5, record("item0.5"));
    loop.post(record("posted"));

    loop.runFor(3);

    EXPECT_THAT(events, ElementsAre(Event{"posted", 0}, Event{"item0.5", 0.5}, Event{"item1", 1},
                                    Event{"timer1", 1}, Event{"timer2", 2}, Event{"item2", 2}));
    EXPECT_EQ(loop.now(), 3);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimRunLoopTest, WorkPostedByATimerRunsBeforeTheNextLaterItem) {
    loop.scheduleTimer(1, false, RunLoopMode::defaultMode, [&] {
        events.push_back({"timer", loop.uptime()});
        loop.post([&] {
            events.push_back({"posted", loop.uptime()});
            loop.post(record("posted by posted"));
        });
    });
    loop.postAfter(1.5, record("later item"));

    loop.runFor(2);

    EXPECT_THAT(events, ElementsAre(Event{"timer", 1}, Event{"posted", 1},
                                    Event{"posted by posted", 1}, Event{"later item", 1.5}));
}

TEST_F(SimRunLoopTest, ItemsScheduledWhileRunningFallDueWithinTheSameWindow) {
    loop.postAfter(1, [&] {
        events.push_back({"first", loop.uptime()});
        loop.postAfter(0.5, record("inside window"));
        loop.scheduleTimer(1, false, RunLoopMode::defaultMode, record("timer inside window"));
        loop.postAfter(5, record("beyond window"));
    });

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
    loop.postAfter(0.8, record("item"));
    loop.runFor(0.7);
    loop.runFor(0.1);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "item");
}

TEST_F(SimRunLoopTest, RepeatingTimerFiresOnItsGridWithoutDrift) {
    int fires = 0;
    double last = 0;
    loop.scheduleTimer(0.05, true, RunLoopMode::common, [&] {
        ++fires;
        last = loop.uptime();
    });

    loop.runFor(100);

    EXPECT_EQ(fires, 2000);
    // Adding 0.05 two thousand times gives 99.99999999999646; log lines and dumps carry
    // these times, so the fire dates must stay on the grid.
    EXPECT_DOUBLE_EQ(last, 100);
}

TEST_F(SimRunLoopTest, RepeatingTimerSkipsMissedFiresInsteadOfBunchingThem) {
    TimerID id = loop.scheduleTimer(1, true, RunLoopMode::defaultMode, record("tick"));

    // The main thread is stuck past three fire dates: one late fire, then back on the
    // grid of the original schedule.
    loop.blockFor(3.5);
    EXPECT_THAT(events, IsEmpty());
    loop.runFor(1.5);
    EXPECT_THAT(events, ElementsAre(Event{"tick", 3.5}, Event{"tick", 4}, Event{"tick", 5}));
    EXPECT_TRUE(loop.isTimerValid(id));
}

TEST_F(SimRunLoopTest, RepeatingTimerWhoseBlockTakesLongerThanItsIntervalSkipsFires) {
    bool slow = true;
    loop.scheduleTimer(1, true, RunLoopMode::defaultMode, [&] {
        events.push_back({"tick", loop.uptime()});
        if (std::exchange(slow, false))
            loop.blockFor(2.5); // e.g. waiting on an unresponsive application
    });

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
    const TimerID id = loop.scheduleTimer(1.5, true, RunLoopMode::defaultMode, [&] { ++fires; });
    loop.runFor(1e6);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(loop.isTimerValid(id));
    EXPECT_EQ(loop.now(), 1e30 + 1e6);
}

TEST_F(SimRunLoopTest, RepeatingTimerStaysOnItsGridAfterALongBlock) {
    // Ten billion missed dates are skipped in one step; the fires after them are on the grid.
    loop.scheduleTimer(0.5, true, RunLoopMode::defaultMode, record("tick"));
    loop.blockFor(5e9 + 0.25);
    loop.runFor(1);
    EXPECT_THAT(events, ElementsAre(Event{"tick", 5e9 + 0.25}, Event{"tick", 5e9 + 0.5},
                                    Event{"tick", 5e9 + 1}));
}

TEST_F(SimRunLoopTest, NonPositiveIntervalIsRaisedInsteadOfSpinning) {
    int fires = 0;
    loop.scheduleTimer(0, true, RunLoopMode::defaultMode, [&] { ++fires; });
    loop.runFor(0.001);
    EXPECT_EQ(fires, 10);
}

TEST_F(SimRunLoopTest, DefaultModeTimersWaitWhileTrackingAndCommonOnesFire) {
    loop.scheduleTimer(1, false, RunLoopMode::defaultMode, record("default"));
    loop.scheduleTimer(1, true, RunLoopMode::defaultMode, record("default repeating"));
    loop.scheduleTimer(1, false, RunLoopMode::common, record("common"));
    loop.postAfter(1.5, record("work item")); // the main queue is served in every mode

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
    WorkItemID early = loop.postAfter(1, record("early"));
    WorkItemID tied = 0;
    loop.postAfter(2, [&] {
        events.push_back({"canceller", loop.uptime()});
        loop.cancel(tied); // due at the same instant, but not run yet
    });
    tied = loop.postAfter(2, record("tied"));
    loop.postAfter(3, record("kept"));

    loop.cancel(early);
    loop.cancel(early);  // twice
    loop.cancel(987654); // unknown
    loop.runFor(4);

    EXPECT_THAT(events, ElementsAre(Event{"canceller", 2}, Event{"kept", 3}));
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimRunLoopTest, TimerInvalidatedByAnotherBlockAtTheSameDeadlineDoesNotFire) {
    TimerID victim = 0;
    loop.scheduleTimer(1, false, RunLoopMode::defaultMode, [&] { loop.invalidateTimer(victim); });
    victim = loop.scheduleTimer(1, true, RunLoopMode::defaultMode, record("victim"));

    loop.runFor(3);

    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(loop.isTimerValid(victim));
}

TEST_F(SimRunLoopTest, TimerMayInvalidateItselfInsideItsBlock) {
    TimerID repeating = 0;
    int fires = 0;
    repeating = loop.scheduleTimer(1, true, RunLoopMode::defaultMode, [&] {
        if (++fires == 3)
            loop.invalidateTimer(repeating);
    });
    bool validWhileRunning = false;
    TimerID oneShot = 0;
    oneShot = loop.scheduleTimer(1, false, RunLoopMode::defaultMode, [&] {
        validWhileRunning = loop.isTimerValid(oneShot);
        loop.invalidateTimer(oneShot);
    });

    loop.runFor(10);

    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(loop.isTimerValid(repeating));
    EXPECT_TRUE(validWhileRunning); // a one-shot timer ends after its block, as NSTimer's
    EXPECT_FALSE(loop.isTimerValid(oneShot));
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
    loop.scheduleTimer(1, false, RunLoopMode::defaultMode, record("timer"));
    loop.postAfter(2, record("item"));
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

    const auto timer = loop.scheduleTimer(2, true, RunLoopMode::defaultMode, record("poll"));
    const auto item = loop.postAfter(3, record("item"));
    loop.scheduleTimer(5, false, RunLoopMode::common, record("common"));
    EXPECT_EQ(loop.nextDeadline(), 2);

    loop.runFor(2.5);                  // the repeating timer moves on to its next fire date
    EXPECT_EQ(loop.nextDeadline(), 3); // the work item comes first now
    loop.cancel(item);
    EXPECT_EQ(loop.nextDeadline(), 4);

    loop.setTrackingMode(true); // default-mode timers wait; the common one does not
    EXPECT_EQ(loop.nextDeadline(), 5);
    loop.setTrackingMode(false);

    loop.blockFor(10); // overdue: due at once, never in the past
    EXPECT_EQ(loop.nextDeadline(), 12.5);
    loop.runUntilIdle();
    loop.invalidateTimer(timer);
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
    TimerID timer = port.scheduleTimer(1, false, RunLoopMode::defaultMode, [] {});
    port.invalidateTimer(timer);
    port.post([] {});
    WorkItemID item = port.postAfter(1, [] {});
    port.cancel(item);
    port.cancel(item);
    loop.runFor(2); // driving the loop is not a port call

    EXPECT_EQ(counter.snapshot(), (std::map<std::string, std::uint64_t>{
                                      {"RunLoop.uptime", 1},
                                      {"RunLoop.isMainThread", 1},
                                      {"RunLoop.scheduleTimer", 1},
                                      {"RunLoop.invalidateTimer", 1},
                                      {"RunLoop.post", 1},
                                      {"RunLoop.postAfter", 1},
                                      {"RunLoop.cancel", 2},
                                  }));
}

} // namespace
} // namespace gridmere::sim
