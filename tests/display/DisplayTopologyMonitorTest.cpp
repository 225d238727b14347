/*
 * Checks DisplayTopologyMonitor, which listens to display reconfiguration callbacks and
 * screen-parameter changes and reports each burst of them once it has been quiet for the settle
 * delay. A reconfiguration in a quiet period raises onTopologyWillChange at once; every later
 * event restarts the delay, and when the delay ends onTopologyChanged gets the current topology
 * signature. Screen-parameter changes alone settle without a will-change. The fixture builds the
 * monitor over one built-in panel with a 1.5-second delay and records each callback with its time
 * and thread.
 */
#include "display/DisplayTopologyMonitor.hpp"

#include "support/SimDesktop.hpp"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One recorded callback; the defaulted equality lets whole event lists be compared at once.
struct Event {
    double time = 0;
    std::string kind; // "will" or "changed"
    std::string id;   // the reported signature id
    bool onMainThread = true;
    friend bool operator==(const Event&, const Event&) = default;
    friend void PrintTo(const Event& e, std::ostream* os) {
        *os << "{" << e.time << " " << e.kind << " " << e.id << (e.onMainThread ? "" : " off-main")
            << "}";
    }
};

class MonitorTest : public sim::SimDesktopTest {
protected:
    MonitorTest() : SimDesktopTest("gridmere-display-unused") {
        auto panel = sim::World::makeDisplay("Panel", {0, 0, 1440, 900});
        panel.builtin = true;
        world.attachDisplay(panel);
        // Made after the panel is attached, so the monitor starts from a one-display setup; 1.5 is
        // the settle delay that every expected time below adds.
        monitor = std::make_shared<DisplayTopologyMonitor>(desktop.platform(), 1.5);
        // Captures this, so the fixture must outlive every call; a will-change carries no
        // signature, so its id stays empty.
        monitor->onTopologyWillChange = [this] {
            events.push_back({now(), "will", {}, loop().isMainThread()});
        };
        monitor->onTopologyChanged = [this](const TopologySignature& s) {
            events.push_back({now(), "changed", s.id, loop().isMainThread()});
        };
    }

    // To the microsecond, so that sums of waits compare as written.
    double now() { return std::round(loop().now() * 1e6) / 1e6; }
    sim::SimRunLoop& loop() { return desktop.runLoop(); }
    // The signature id the platform reports now, for comparison with the one the monitor passed
    // on.
    std::string currentId() { return TopologySignature::current(desktop.platform()).id; }
    void attachStudio(Point origin = {1440, 0}) {
        world.attachDisplay(sim::World::makeDisplay("Studio", {origin.x, origin.y, 2560, 1440}));
    }
    Event will(double t) { return {t, "will", {}, true}; }
    Event changed(double t, std::string id) { return {t, "changed", std::move(id), true}; }

    std::shared_ptr<DisplayTopologyMonitor> monitor;
    std::vector<Event> events;
};

TEST_F(MonitorTest, BurstGivesOneWillChangeAndOneSettleAfterTheLastEvent) {
    const auto before = currentId();
    monitor->start();
    EXPECT_FALSE(monitor->isInFlux());

    attachStudio(); // begin, add, screen parameters
    // At 0 the attach raises will-change; the events at 1 and 2 only restart the settle delay.
    loop().runFor(1.0);
    EXPECT_TRUE(monitor->isInFlux());
    world.arrangeDisplay("Studio", {-2560, 0}); // another begin, 1 s later
    loop().runFor(1.0);
    world.arrangeDisplay("Studio", {-2560, -200});
    loop().runFor(1.49);
    EXPECT_TRUE(monitor->isInFlux());
    EXPECT_THAT(events, ElementsAre(will(0)));

    // 1.49 s after the last event at 2, nothing has fired; 0.02 s more passes 2 + 1.5 = 3.5, where
    // the single changed event arrives.
    loop().runFor(0.02);
    const auto after = currentId();
    EXPECT_NE(after, before);
    EXPECT_THAT(events, ElementsAre(will(0), changed(3.5, after)));
    EXPECT_FALSE(monitor->isInFlux());

    // A new change period announces itself again.
    loop().runFor(1.0);
    // At 4.51 the earlier period has ended, so this detach starts a new one with its own
    // will-change and settles at 6.01.
    world.detachDisplay("Studio");
    loop().runFor(2.0);
    EXPECT_THAT(events,
                ElementsAre(will(0), changed(3.5, after), will(4.51), changed(6.01, before)));
}

TEST_F(MonitorTest, ScreenParametersAloneSettleWithoutWillChangeAndUnchangedSetupIsReported) {
    const auto id = currentId();
    monitor->start();
    loop().runFor(1.0);
    // A dock change at t = 1 changes screen parameters only, so the monitor is in flux but raises
    // no will-change, and it settles at 2.5.
    world.setDock("Panel", sim::DockEdge::bottom, 60);
    loop().runFor(0.1);
    EXPECT_TRUE(monitor->isInFlux());
    loop().runFor(2.0);
    EXPECT_THAT(events, ElementsAre(changed(2.5, id)));

    // A reconfiguration that ends where it began is reported too, with the same id.
    world.arrangeDisplay("Panel", {0, 0});
    // The arrange at 3.1 is a reconfiguration, so it raises will-change; it settles at 4.6 with
    // the unchanged id.
    loop().runFor(2.0);
    EXPECT_THAT(events, ElementsAre(changed(2.5, id), will(3.1), changed(4.6, id)));
}

TEST_F(MonitorTest, StartAndStopRegisterOnce) {
    monitor->start();
    // A second start adds no second registration.
    monitor->start();
    EXPECT_EQ(desktop.displays().registrationCount(), 1u);
    EXPECT_EQ(desktop.counter().get("Screens.addScreenParametersObserver"), 1u);

    monitor->stop();
    // A second stop removes nothing more.
    monitor->stop();
    EXPECT_EQ(desktop.displays().registrationCount(), 0u);
    EXPECT_EQ(desktop.counter().get("Displays.removeReconfigurationCallback"), 1u);
    EXPECT_EQ(desktop.counter().get("Screens.removeScreenParametersObserver"), 1u);

    attachStudio();
    // After stop, display changes reach no callback.
    loop().runFor(5);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(MonitorTest, StopWithASettlePendingReportsNothing) {
    monitor->start();
    attachStudio();
    loop().runFor(1.0);
    // Stopping mid-burst, with the settle due at 2.5, must cancel that settle.
    monitor->stop();
    loop().runFor(5.0);
    EXPECT_THAT(events, ElementsAre(will(0)));
    EXPECT_EQ(loop().pendingCount(), 0u); // the settle was cancelled, not left to misfire
}

TEST_F(MonitorTest, DroppingTheMonitorUnregistersAndCancels) {
    monitor->start();
    attachStudio();
    loop().runFor(0.5);
    // At this point the settle is the only queued work item.
    ASSERT_EQ(loop().workItemCount(), 1u); // the settle
    // Destroying the monitor alone, without stop, unregisters both sources and removes the queued
    // settle.
    monitor.reset();
    EXPECT_EQ(desktop.displays().registrationCount(), 0u);
    EXPECT_EQ(desktop.screens().observerCount(), 0u);
    EXPECT_EQ(loop().workItemCount(), 0u);
    // Events after the monitor is gone reach nothing (and touch no freed memory).
    world.detachDisplay("Studio");
    loop().runFor(5.0);
    EXPECT_THAT(events, ElementsAre(will(0)));
}

TEST_F(MonitorTest, CallbacksFromAnotherThreadAreHandledOnTheMainThread) {
    // Makes the simulated reconfiguration callbacks arrive on a background thread, which the
    // monitor answers by posting work to the main loop.
    world.faults().reconfigurationOffMainThread = true;
    monitor->start();
    attachStudio();
    // The background calls only posted their work: nothing has run yet.
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(monitor->isInFlux());
    // Running the posted work on the main thread raises will-change there, stamped 0 because the
    // clock has not moved.
    loop().runUntilIdle();
    EXPECT_THAT(events, ElementsAre(will(0)));
    EXPECT_TRUE(monitor->isInFlux());
    loop().runFor(2.0);
    // Settles 1.5 s after that event, at 1.5.
    EXPECT_THAT(events, ElementsAre(will(0), changed(1.5, currentId())));

    // Work posted from the background and still queued when the monitor goes does nothing.
    world.detachDisplay("Studio");
    // The detach's background callback has queued work that runs after this reset; that work must
    // find the monitor gone and record nothing.
    monitor.reset();
    loop().runFor(5.0);
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
} // namespace gridmere
