/*
 * Tests the simulated display layer: attaching, detaching, arranging, sleeping and mode changes on
 * a World, checked through what reconfiguration callbacks and screen-parameter observers record.
 * The fixture registers one callback that snapshots the world into a Recorder on each call, and
 * one observer that appends "notification" to the same order list, so a test can compare the exact
 * sequence of begin, change and notification entries. Notifications are posted to the main run
 * loop and appear only after settle or runFor drains it. Later tests cover screen frames flipped
 * about the primary, the main screen, call counting, the workspace and permission prompts.
 */
#include "support/SimDesktop.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace gridmere::sim {
namespace {

// What a reconfiguration callback saw when it was called.
struct Seen {
    DisplayID display = 0;
    std::uint32_t flags = 0;
    // Number of displays in the world when the call came, so a test can tell whether a departing
    // display was still attached or an arriving one already was.
    std::size_t displayCount = 0;
    std::optional<Rect> watchedFrame; // the frame of the watched window at that moment
    // Compared with the test's own thread to check whether a callback was delivered off the main
    // thread.
    std::thread::id thread;
};

// State shared by the fixture's callback and observer; world must be set before the first
// callback, because recordCall dereferences it unchecked.
struct Recorder {
    World* world = nullptr;
    std::uint32_t watched = 0;
    std::vector<Seen> calls;
    std::vector<std::string> order; // "begin", "change" and "notification", as they came
};

void recordCall(Recorder& r, DisplayID display, std::uint32_t flags) {
    // watchedFrame stays empty when findWindow finds no window with the watched number.
    Seen seen{display, flags, r.world->displays().size(), std::nullopt, std::this_thread::get_id()};
    if (const auto* w = r.world->findWindow(r.watched))
        seen.watchedFrame = w->frame;
    r.calls.push_back(seen);
    // Any call carrying the beginConfiguration bit counts as "begin"; every other call, whatever
    // its flags, counts as "change".
    r.order.push_back(flags & displayflags::beginConfiguration ? "begin" : "change");
}

class DisplaysTest : public SimDesktopTest {
protected:
    // Every test starts with one reconfiguration registration and one screen-parameters observer;
    // RemovedRegistrationsAndObserversHearNothing relies on these counts.
    DisplaysTest() : SimDesktopTest("gridmere-sim-displays-unused") {
        recorder.world = &world;
        reconfiguration = desktop.displays().registerReconfigurationCallback(
            [this](DisplayID display, std::uint32_t flags) {
                recordCall(recorder, display, flags);
            });
        notification = desktop.screens().addScreenParametersObserver(
            [this] { recorder.order.push_back("notification"); });
    }

    // Starts from makeDisplay's defaults and lets a test adjust fields before attaching;
    // captureless lambdas convert to the function pointer. Returns the id the world assigned.
    DisplayID attach(const char* name, Rect bounds, void (*change)(SimDisplay&) = nullptr) {
        auto d = World::makeDisplay(name, bounds);
        if (change)
            change(d);
        return world.attachDisplay(d);
    }
    // Every window a test opens belongs to the Notes process launched for the fixture.
    std::uint32_t open(Rect frame) { return SimDesktopTest::open(pid, "W", frame); }
    // Runs whatever the system posted to the main thread.
    void settle() { desktop.runLoop().runUntilIdle(); }

    Recorder recorder;
    // Declared after recorder, so C++ destroys both registrations before recorder and no callback
    // can write into a destroyed Recorder.
    Registration reconfiguration;
    Registration notification;
    // A default member initializer, so Notes is launched before the constructor body registers
    // anything.
    std::int32_t pid = launch("Notes");
};

// ---------------------------------------------------------------------------------------
// Reconfiguration

TEST_F(DisplaysTest, DetachAnnouncesFirstThenMovesWindowsThenNotifies) {
    const auto main = attach("Main", {0, 0, 1440, 900});
    const auto external = attach("External", {1440, 0, 1920, 1080});
    const auto far = open({1500, 100, 800, 600});
    const auto big = open({2000, 50, 1300, 1000});
    const auto home = open({100, 100, 400, 300});
    // Runs the notifications posted by the attaches, which would otherwise show up in the order
    // list after the detach's entries.
    settle();
    recorder.calls.clear();
    recorder.order.clear();
    // Set only now, so the snapshots taken during the detach follow the far window.
    recorder.watched = far;

    world.detachDisplay("External");

    // A begin call for every online display, then the change.
    ASSERT_EQ(recorder.calls.size(), 3u);
    // Begin calls come in attach order: Main first, External second.
    EXPECT_EQ(recorder.calls[0].display, main);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(recorder.calls[i].flags, displayflags::beginConfiguration) << i;
        EXPECT_EQ(recorder.calls[i].displayCount, 2u) << "the display is still there";
        EXPECT_EQ(recorder.calls[i].watchedFrame, (Rect{1500, 100, 800, 600}))
            << "and so is its window";
    }
    EXPECT_EQ(recorder.calls[1].display, external);

    // far sits 60,100 from External's origin and keeps that offset from (0,25): (60,125). big at
    // offset (560,50) is 1300x1000; its height is cut to 875, and its right edge 1860 passes 1440,
    // so x becomes 1440-1300=140 and y 25.
    const auto& change = recorder.calls[2];
    EXPECT_EQ(change.display, external);
    EXPECT_TRUE(change.flags & displayflags::remove);
    EXPECT_FALSE(change.flags & displayflags::beginConfiguration);
    EXPECT_EQ(change.displayCount, 1u);
    // Same offset from the top-left of the primary's visible frame (0,25,1440,875).
    EXPECT_EQ(change.watchedFrame, (Rect{60, 125, 800, 600}));
    // Too big for it: shrunk to fit and pushed inside.
    EXPECT_EQ(world.findWindow(big)->frame, (Rect{140, 25, 1300, 875}));
    EXPECT_EQ(world.findWindow(home)->frame, (Rect{100, 100, 400, 300}));

    // The notification is posted to the main thread, after the callbacks.
    EXPECT_EQ(recorder.order, (std::vector<std::string>{"begin", "begin", "change"}));
    // Only running the main loop delivers the posted notification.
    settle();
    EXPECT_EQ(recorder.order,
              (std::vector<std::string>{"begin", "begin", "change", "notification"}));
}

TEST_F(DisplaysTest, APointerLeftWhereNoScreenIsComesOntoTheNearestRemainingOne) {
    attach("Main", {0, 0, 1440, 900});
    attach("Right", {1440, 0, 1920, 1080});
    attach("Above", {0, -1080, 1920, 1080});
    world.setPointer({2500, 1000}); // low on Right, below Main's bottom edge
    world.detachDisplay("Right");
    // Clamped to the nearest point still on a display: Main spans x 0..1439 and y 0..899, so
    // (2500,1000) lands on its bottom-right pixel, nearer than Above's nearest point.
    EXPECT_EQ(world.pointer(), (Point{1439, 899}));

    world.setPointer({700, -500});
    world.detachDisplay("Above");
    // Above's area is gone; the nearest remaining point directly below is Main's top edge.
    EXPECT_EQ(world.pointer(), (Point{700, 0}));
    // On a remaining display nothing is clamped, whatever else is attached or detached.
    world.setPointer({100, 200}); // on a remaining display: left where it is
    attach("Left", {-1280, 0, 1280, 800});
    world.detachDisplay("Left");
    EXPECT_EQ(world.pointer(), (Point{100, 200}));
}

TEST_F(DisplaysTest, PrimaryLeavingShiftsTheArrangementToTheOrigin) {
    const auto main = attach("Main", {0, 0, 1440, 900});
    const auto external = attach("External", {1440, 0, 1920, 1080});
    const auto onMain = open({100, 100, 400, 300});
    const auto onExternal = open({1500, 100, 800, 600});
    recorder.calls.clear();

    world.detachDisplay("Main");

    // Every display shifts by -1440 so that External takes the origin.
    EXPECT_EQ(world.display(external)->bounds, (Rect{0, 0, 1920, 1080}));
    // onExternal moves with its display, 1500-1440=60, and keeps y 100.
    EXPECT_EQ(world.findWindow(onExternal)->frame, (Rect{60, 100, 800, 600}));
    // External is the first screen now and carries the menu bar.
    EXPECT_EQ(world.findWindow(onMain)->frame, (Rect{100, 125, 400, 300}));
    // Begin for both displays, the removal, then the survivor reported as moved and made main in
    // one call.
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0].display, main);
    EXPECT_EQ(recorder.calls[1].display, external);
    EXPECT_EQ(recorder.calls[2].flags, displayflags::remove);
    EXPECT_EQ(recorder.calls[3].display, external);
    EXPECT_EQ(recorder.calls[3].flags, displayflags::moved | displayflags::setMain);
}

TEST_F(DisplaysTest, ArrangeMovesTheDisplayWithItsWindows) {
    attach("Main", {0, 0, 1440, 900});
    const auto external = attach("External", {1440, 0, 1920, 1080});
    const auto onMain = open({100, 100, 400, 300});
    const auto onExternal = open({1500, 100, 800, 600});
    recorder.calls.clear();

    // Arranging by a new origin keeps size; the windows on the display move by the same delta.
    world.arrangeDisplay("External", {-1920, -180});

    EXPECT_EQ(world.display(external)->bounds, (Rect{-1920, -180, 1920, 1080}));
    // onExternal keeps its offset (60,100) from the new origin (-1920,-180).
    EXPECT_EQ(world.findWindow(onExternal)->frame, (Rect{-1860, -80, 800, 600}));
    EXPECT_EQ(world.findWindow(onMain)->frame, (Rect{100, 100, 400, 300}));
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].flags, displayflags::beginConfiguration);
    EXPECT_EQ(recorder.calls[1].flags, displayflags::beginConfiguration);
    EXPECT_EQ(recorder.calls[2].display, external);
    EXPECT_EQ(recorder.calls[2].flags, displayflags::moved);
}

TEST_F(DisplaysTest, TheDisplayAtTheOriginCannotBeArrangedAway) {
    attach("Main", {0, 0, 1440, 900});
    attach("External", {1440, 0, 1920, 1080});
    recorder.calls.clear();
    // Moving the origin display away, or moving another onto the origin, both throw.
    EXPECT_THROW(world.arrangeDisplay("Main", {-1440, 0}), WorldError);
    EXPECT_THROW(world.arrangeDisplay("External", {0, 0}), WorldError);
    EXPECT_TRUE(recorder.calls.empty()) << "a refused arrangement changes nothing";
    EXPECT_EQ(world.displayNamed("Main")->bounds, (Rect{0, 0, 1440, 900}));
    // The origin display may be arranged at its own origin without throwing.
    world.arrangeDisplay("Main", {0, 0}); // staying put is no move
}

TEST_F(DisplaysTest, TheFlagsHaveTheSystemsValues) {
    // Written out, so that a wrong constant is caught here and not on a real Mac.
    EXPECT_EQ(displayflags::beginConfiguration, 0x1u);
    EXPECT_EQ(displayflags::moved, 0x2u);
    EXPECT_EQ(displayflags::setMain, 0x4u);
    EXPECT_EQ(displayflags::setMode, 0x8u);
    EXPECT_EQ(displayflags::add, 0x10u);
    EXPECT_EQ(displayflags::remove, 0x20u);
    EXPECT_EQ(displayflags::mirror, 0x400u);
    EXPECT_EQ(displayflags::unMirror, 0x800u);
}

TEST_F(DisplaysTest, AnEarlyUnplugMovesTheWindowsBeforeTheFirstCallback) {
    attach("Main", {0, 0, 1440, 900});
    attach("External", {1440, 0, 1920, 1080});
    recorder.watched = open({1500, 100, 800, 600});
    recorder.calls.clear();

    // The second argument moves the windows before the first begin callback is made.
    world.detachDisplay("External", true);

    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].flags, displayflags::beginConfiguration);
    EXPECT_EQ(recorder.calls[0].displayCount, 2u) << "the display is still attached";
    // The offset (60,100) from External is kept against Main's visible frame, as in a plain
    // detach.
    EXPECT_EQ(recorder.calls[0].watchedFrame, (Rect{60, 125, 800, 600}))
        << "but its window is already on the primary display";
    EXPECT_EQ(world.findWindow(recorder.watched)->frame, (Rect{60, 125, 800, 600}));
}

// How a change is told, by the system fault in force: the order of what reached the
// callbacks and the observers for one detach.
TEST_F(DisplaysTest, ChangesAreToldWithCallbacksWithTheNotificationAloneOrNotAtAll) {
    using Notices = SystemFaults::DisplayNotices;
    // Each case gives the fault value and the full order expected after one detach and a settle.
    const struct {
        Notices notices;
        std::vector<std::string> order;
    } cases[] = {
        {Notices::callbacks, {"begin", "begin", "change", "notification"}},
        {Notices::notificationOnly, {"notification"}},
        {Notices::silent, {}},
    };
    attach("Main", {0, 0, 1440, 900});
    for (const auto& c : cases) {
        // External was detached in the previous iteration, so it is attached afresh each time, as
        // is the window.
        attach("External", {1440, 0, 1920, 1080});
        const auto window = open({1500, 100, 800, 600});
        settle();
        recorder.order.clear();
        // Set after the clear, so the attach and its notification above are announced with
        // callbacks.
        world.faults().displayNotices = c.notices;
        world.detachDisplay("External");
        settle();
        EXPECT_EQ(recorder.order, c.order) << static_cast<int>(c.notices);
        EXPECT_EQ(world.findWindow(window)->frame, (Rect{60, 125, 800, 600}))
            << "the windows move whatever is told";
        // Restored so the next iteration's attach, and later tests in this fixture, are announced
        // normally.
        world.faults().displayNotices = Notices::callbacks;
    }
}

TEST_F(DisplaysTest, ABurstRepeatsTheWholeAnnouncementHalfASecondApart) {
    attach("Main", {0, 0, 1440, 900});
    attach("External", {1440, 0, 1920, 1080});
    settle();
    recorder.order.clear();
    // The whole announcement, callbacks and notification, is repeated three times in all.
    world.faults().displayBurst = 3;
    world.detachDisplay("External");
    settle();
    const std::vector<std::string> once{"begin", "begin", "change", "notification"};
    EXPECT_EQ(recorder.order, once);
    // 0.49 s is just short of the half-second spacing, 0.51 s just past it.
    desktop.runLoop().runFor(0.49);
    EXPECT_EQ(recorder.order.size(), 4u);
    desktop.runLoop().runFor(0.02);
    EXPECT_EQ(recorder.order.size(), 8u);
    // Five more seconds bring only the third announcement: 12 entries, then nothing.
    desktop.runLoop().runFor(5);
    EXPECT_EQ(recorder.order.size(), 12u) << "three times in all, then quiet";
}

TEST_F(DisplaysTest, ALaptopsExternalDisplayDropsSilentlyInSleepAndComesBackInStages) {
    // A built-in origin display makes this a laptop, on which external displays drop by default
    // during sleep.
    attach("Built-in", {0, 0, 1440, 900}, [](SimDisplay& d) { d.builtin = true; });
    attach("Studio", {1440, 0, 1920, 1080});
    const auto window = open({1500, 100, 800, 600});
    settle();
    recorder.calls.clear();
    recorder.order.clear();

    world.sleep();
    EXPECT_EQ(world.displayNamed("Studio"), nullptr);
    // The window is moved to the built-in display at once, with the same offset rule as a detach.
    EXPECT_EQ(world.findWindow(window)->frame, (Rect{60, 125, 800, 600}));
    settle();
    EXPECT_TRUE(recorder.order.empty()) << "a sleeping process hears nothing";
    // Sleeping while already asleep throws.
    EXPECT_THROW(world.sleep(), WorldError);

    world.wake();
    settle();
    // Waking posts only the notification; no callback reports the missing display.
    EXPECT_EQ(recorder.order, std::vector<std::string>{"notification"});
    // Just short of wakeReturnDelay; the 0.02 s below crosses it.
    desktop.runLoop().runFor(World::wakeReturnDelay - 0.01);
    EXPECT_EQ(world.displayNamed("Studio"), nullptr) << "not back before 12 s";

    // Mirroring the built-in display; then its own screen at two thirds of its mode to the
    // right of the others; then its own mode and place.
    desktop.runLoop().runFor(0.02);
    const auto* studio = world.displayNamed("Studio");
    ASSERT_NE(studio, nullptr);
    const auto id = studio->id;
    EXPECT_EQ(world.mirrorTarget(*studio), world.displayNamed("Built-in"));
    // First stage: the display returns mirroring the built-in one, so only one screen is listed.
    EXPECT_EQ(recorder.calls.back().flags, displayflags::add | displayflags::mirror);
    EXPECT_EQ(world.screenDisplays().size(), 1u);

    desktop.runLoop().runFor(World::stageInterval);
    studio = world.displayNamed("Studio");
    EXPECT_EQ(world.mirrorTarget(*studio), nullptr);
    // Second stage: its own screen two thirds of 1920x1080, 1280x720, placed to the right at x
    // 1440.
    EXPECT_EQ(studio->bounds, (Rect{1440, 0, 1280, 720}));
    EXPECT_EQ(recorder.calls.back().display, id);
    EXPECT_EQ(recorder.calls.back().flags,
              displayflags::unMirror | displayflags::setMode | displayflags::moved);

    // Third stage: full size and mode, under the id it got at the first stage.
    desktop.runLoop().runFor(World::stageInterval);
    studio = world.displayNamed("Studio");
    EXPECT_EQ(studio->id, id) << "one attach through the stages";
    EXPECT_EQ(studio->bounds, (Rect{1440, 0, 1920, 1080}));
    // Pixels are twice the points in each direction.
    EXPECT_EQ(studio->pixels, (Size{3840, 2160}));
    EXPECT_EQ(recorder.calls.back().flags, displayflags::setMode);
    EXPECT_EQ(world.findWindow(window)->frame, (Rect{60, 125, 800, 600}))
        << "without put-back the windows stay where the system piled them";
}

TEST_F(DisplaysTest, WhatDropsInSleepFollowsTheKindOfMacUnlessTheDisplaySays) {
    // byKind drops the display only when the origin display is built-in; stays and drops override
    // the kind.
    const struct {
        bool builtin;
        SimDisplay::Sleep sleep;
        bool drops;
    } cases[] = {
        {true, SimDisplay::Sleep::byKind, true},
        {false, SimDisplay::Sleep::byKind, false},
        {true, SimDisplay::Sleep::stays, false},
        {false, SimDisplay::Sleep::drops, true},
    };
    for (const auto& c : cases) {
        // A fresh Desktop per case, so each starts with no displays and the fixture's
        // registrations do not hear it.
        Desktop desktop{folder.path()};
        auto& w = desktop.world();
        auto main = World::makeDisplay("Main", {0, 0, 1440, 900});
        main.builtin = c.builtin;
        w.attachDisplay(main);
        auto external = World::makeDisplay("External", {1440, 0, 1920, 1080});
        external.sleep = c.sleep;
        w.attachDisplay(external);
        w.sleep();
        EXPECT_EQ(w.displayNamed("External") == nullptr, c.drops)
            << c.builtin << " " << static_cast<int>(c.sleep);
        EXPECT_NE(w.displayNamed("Main"), nullptr) << "the display at the origin stays";
        w.wake();
        // Thirty seconds of run loop time, after which each case expects External back whatever
        // stage it came back through.
        desktop.runLoop().runFor(30);
        EXPECT_NE(w.displayNamed("External"), nullptr) << "back after the wake";
    }
}

TEST_F(DisplaysTest, WithPutBackTheSystemReturnsPiledWindowsAMomentAfterTheReconnect) {
    attach("Main", {0, 0, 1440, 900});
    attach("External", {1440, 0, 1920, 1080});
    const auto far = open({1500, 100, 800, 600});
    const auto huge = open({1440, 0, 1920, 1080});
    // With this fault the system returns piled windows after putBackDelay from the reconnect.
    world.faults().putBackOnReconnect = true;
    world.detachDisplay("External");
    // The put-back below overrides this move.
    world.moveWindow(far, {10, 30, 300, 200}); // moved meanwhile: put back all the same
    // Back one point lower: the windows keep their places on it.
    attach("External", {1440, 1, 1920, 1080});
    desktop.runLoop().runFor(SystemFaults::putBackDelay - 0.01);
    EXPECT_EQ(world.findWindow(far)->frame, (Rect{10, 30, 300, 200}));
    desktop.runLoop().runFor(0.02);
    // far returns to its old offset (60,100) from the display's new origin (1440,1).
    EXPECT_EQ(world.findWindow(far)->frame, (Rect{1500, 101, 800, 600}));
    // huge covered the whole display; on return it is clipped to the visible frame, one point
    // lower plus a 25 point menu bar: y 26, height 1055.
    EXPECT_EQ(world.findWindow(huge)->frame, (Rect{1440, 26, 1920, 1055}))
        << "kept inside the visible frame";

    // Without the fault the system leaves them.
    world.faults().putBackOnReconnect = false;
    // Without the fault the detach piles the windows and the reattach below leaves them.
    world.detachDisplay("External");
    const auto piled = world.findWindow(far)->frame;
    attach("External", {1440, 0, 1920, 1080});
    desktop.runLoop().runFor(10);
    EXPECT_EQ(world.findWindow(far)->frame, piled);
}

TEST_F(DisplaysTest, AModeChangeKeepsTheWindowsInsideTheDisplay) {
    const auto main = attach("Main", {0, 0, 1440, 900});
    const auto wide = open({800, 400, 600, 400});
    recorder.calls.clear();

    // The mode is given in points; pixels follow at twice that.
    world.setDisplayMode("Main", {1280, 800});

    // A begin call for the only display, then the mode change.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].display, main);
    EXPECT_EQ(recorder.calls[1].flags, displayflags::setMode);
    EXPECT_EQ(world.displayNamed("Main")->pixels, (Size{2560, 1600}));
    // The window's right edge, 800+600=1400, passes the new width 1280, so it is pushed left to
    // 680; its bottom, 800, still fits.
    EXPECT_EQ(world.findWindow(wide)->frame, (Rect{680, 400, 600, 400}));
    EXPECT_THROW(world.setDisplayMode("Main", {1280, 20}), WorldError) << "under its menu bar";
}

TEST_F(DisplaysTest, ReattachGivesANewIdAndTheSameUuid) {
    attach("Main", {0, 0, 1440, 900});
    const auto first = attach("Dell U2720Q", {1440, 0, 2560, 1440});
    const auto uuid = desktop.displays().uuidString(first);
    ASSERT_TRUE(uuid);
    // Uppercase hex in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << *uuid;

    world.detachDisplay("Dell U2720Q");
    EXPECT_EQ(desktop.displays().uuidString(first), std::nullopt) << "the old id is gone";
    // The same name comes back with a fresh id but the UUID it had before.
    const auto second = attach("Dell U2720Q", {1440, 0, 2560, 1440});
    EXPECT_NE(second, first);
    EXPECT_EQ(desktop.displays().uuidString(second), uuid);

    // Another name is another display; an identical model still has its own UUID.
    const auto twin = attach("Dell U2720Q #2", {4000, 0, 2560, 1440});
    // UUIDs follow the name, so a different name gives a different UUID.
    EXPECT_NE(desktop.displays().uuidString(twin), uuid);
    const auto anonymous =
        attach("Old", {-1024, 0, 1024, 768}, [](SimDisplay& d) { d.uuid.reset(); });
    EXPECT_EQ(desktop.displays().uuidString(anonymous), std::nullopt);
}

TEST_F(DisplaysTest, AttachReportsTheDisplayAndItsDefaults) {
    attach("Main", {0, 0, 1440, 900});
    recorder.calls.clear();
    const auto id = attach("External", {1440, 0, 1920, 1080}, [](SimDisplay& d) {
        d.vendor = 1552;
        d.model = 41001;
        d.serial = 7;
    });
    // Begin calls for the online display and the one coming, then the addition.
    ASSERT_EQ(recorder.calls.size(), 3u);
    // The begin call for the display already online comes before the new one is counted.
    EXPECT_EQ(recorder.calls[0].displayCount, 1u);
    EXPECT_EQ(recorder.calls[1].display, id);
    EXPECT_EQ(recorder.calls[1].flags, displayflags::beginConfiguration);
    EXPECT_EQ(recorder.calls[2].flags, displayflags::add);
    EXPECT_EQ(recorder.calls[2].displayCount, 2u);

    auto& displays = desktop.displays();
    // Unless set, pixels are twice the bounds in points: 1920x1080 gives 3840x2160.
    EXPECT_EQ(displays.pixelsWide(id), 3840u);
    EXPECT_EQ(displays.pixelsHigh(id), 2160u);
    EXPECT_EQ(displays.vendorNumber(id), 1552u);
    EXPECT_EQ(displays.modelNumber(id), 41001u);
    EXPECT_EQ(displays.serialNumber(id), 7u);
    EXPECT_FALSE(displays.isBuiltin(id));
    EXPECT_EQ(displays.bounds(id), (Rect{1440, 0, 1920, 1080}));
}

TEST_F(DisplaysTest, CallbacksCanArriveOnABackgroundThread) {
    // Attaching the first display yields two calls, begin and add, both made on another thread.
    world.faults().reconfigurationOffMainThread = true;
    attach("Main", {0, 0, 1440, 900});
    // Every call has been made, and its thread joined, by the time attach returns.
    ASSERT_EQ(recorder.calls.size(), 2u);
    for (const auto& call : recorder.calls)
        EXPECT_NE(call.thread, std::this_thread::get_id());

    world.faults().reconfigurationOffMainThread = false;
    world.detachDisplay("Main");
    // Two more calls, begin and remove, made with the fault off.
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[3].thread, std::this_thread::get_id());
}

TEST_F(DisplaysTest, RemovedRegistrationsAndObserversHearNothing) {
    int heard = 0;
    auto observer = desktop.screens().addScreenParametersObserver([&] { ++heard; });
    EXPECT_EQ(desktop.displays().registrationCount(), 1u);
    // This observer plus the fixture's own.
    EXPECT_EQ(desktop.screens().observerCount(), 2u);
    attach("Main", {0, 0, 1440, 900});
    // Removed after the notification was posted but before it runs.
    observer.reset();
    // Both are dropped after Main's attach posted its notification but before settle runs it.
    reconfiguration.reset();
    EXPECT_EQ(desktop.displays().registrationCount(), 0u);
    EXPECT_EQ(desktop.screens().observerCount(), 1u);
    attach("External", {1440, 0, 1920, 1080});
    settle();
    EXPECT_EQ(heard, 0);
    // Only Main's attach was heard; nothing from External's reached the dropped callback.
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Screens

TEST_F(DisplaysTest, ScreensAreFlippedAboutThePrimaryLessMenuBarAndDock) {
    const auto main = attach("Main", {0, 0, 1440, 900}, [](SimDisplay& d) {
        d.dock = DockEdge::bottom;
        d.dockSize = 70;
    });
    const auto above = attach("Above", {0, -1080, 1920, 1080}, [](SimDisplay& d) {
        d.dock = DockEdge::left;
        d.dockSize = 60;
    });
    const auto right = attach("Right", {1440, 0, 1280, 800}, [](SimDisplay& d) {
        d.dock = DockEdge::right;
        d.dockSize = 50;
        d.hasScreenNumber = false;
    });
    // A display that mirrors another gets no screen of its own.
    const auto mirror =
        attach("Projector", {0, 0, 1440, 900}, [](SimDisplay& d) { d.mirrors = "Main"; });

    const auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 3u) << "the mirroring display has no screen";
    struct Expected {
        DisplayID id;
        Rect frame, visible;
    };
    // Screens are flipped about Main's height 900: Above's y -1080+1080=0 becomes 900-0=900,
    // Right's 0+800 becomes 100. Visible frames lose 25 points of menu bar at the top and the dock
    // on its edge: Main 900-70-25=805.
    const Expected expected[] = {
        {main, {0, 0, 1440, 900}, {0, 70, 1440, 805}},
        {above, {0, 900, 1920, 1080}, {60, 900, 1860, 1055}},
        {right, {1440, 100, 1280, 800}, {1440, 100, 1230, 775}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(screens[i].frame, expected[i].frame) << i;
        EXPECT_EQ(screens[i].visibleFrame, expected[i].visible) << i;
    }
    const auto number = screens[0].deviceDescription.find(screenkeys::screenNumber);
    ASSERT_NE(number, screens[0].deviceDescription.end());
    EXPECT_EQ(number->second.asInteger(), main);
    // hasScreenNumber false leaves the screen number key out of the device description.
    EXPECT_EQ(screens[2].deviceDescription.count(screenkeys::screenNumber), 0u);
    EXPECT_EQ(desktop.screens().mainScreen(), screens[0]);

    auto& displays = desktop.displays();
    EXPECT_EQ(displays.mirrorsDisplay(mirror), main);
    EXPECT_EQ(displays.mirrorsDisplay(main), 0u);
    // An empty buffer asks only for the count, mirror included.
    EXPECT_EQ(displays.activeDisplayList({}), 4u);
    std::vector<DisplayID> ids(2);
    // A two-slot buffer is filled in attach order and the count written is returned.
    EXPECT_EQ(displays.activeDisplayList(ids), 2u);
    EXPECT_EQ(ids, (std::vector<DisplayID>{main, above}));

    // When the mirrored display goes, the mirror becomes a screen of its own.
    world.detachDisplay("Main");
    // Above, Right and the former mirror remain as three screens.
    EXPECT_EQ(desktop.screens().screens().size(), 3u);
    EXPECT_EQ(displays.mirrorsDisplay(mirror), 0u);
}

TEST_F(DisplaysTest, EveryScreenHasItsMenuBarAndTheOriginDisplayComesFirst) {
    attach("Side", {-1280, 0, 1280, 800});
    attach("Main", {0, 0, 1440, 900});
    const auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    // The origin display is listed first whatever the attach order.
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1440, 900})) << "attached second, listed first";
    EXPECT_EQ(screens[0].visibleFrame, (Rect{0, 0, 1440, 875}));
    // Side's y, 0+800, flipped about 900, gives 100; its visible frame loses the 25 point menu bar
    // too.
    EXPECT_EQ(screens[1].frame, (Rect{-1280, 100, 1280, 800})) << "flipped about Main";
    EXPECT_EQ(screens[1].visibleFrame, (Rect{-1280, 100, 1280, 775}));
    EXPECT_EQ(desktop.screens().mainScreen(), screens[0]);
}

TEST_F(DisplaysTest, TheMainScreenFollowsTheKeyWindow) {
    attach("Main", {0, 0, 1440, 900});
    attach("Side", {1440, 0, 1280, 800});
    const auto onSide = open({1500, 100, 400, 300});
    const auto screens = desktop.screens().screens();
    // With no key window the main screen is the first screen.
    EXPECT_EQ(desktop.screens().mainScreen(), screens[0]) << "no key window: the first screen";
    // Focusing also activates the window's application, checked below.
    world.focusWindow(onSide);
    EXPECT_EQ(desktop.screens().mainScreen(), screens[1]);
    EXPECT_TRUE(world.isActive(pid));
    // Minimizing takes away key status, so the main screen falls back to the first.
    world.setMinimized(onSide, true);
    EXPECT_EQ(desktop.screens().mainScreen(), screens[0]) << "a minimized window is not key";
}

TEST_F(DisplaysTest, CallsAreCounted) {
    attach("Main", {0, 0, 1440, 900});
    auto& counter = desktop.counter();
    // Cleared so that only the calls below are counted.
    counter.reset();
    desktop.screens().screens();
    desktop.screens().screens();
    desktop.displays().uuidString(1);
    desktop.workspace().runningApplication(pid);
    desktop.permissions().requestScreenCaptureAccess();
    EXPECT_EQ(counter.get("Screens.screens"), 2u);
    EXPECT_EQ(counter.get("Displays.uuidString"), 1u);
    EXPECT_EQ(counter.get("Workspace.runningApplication"), 1u);
    EXPECT_EQ(counter.get("Permissions.requestScreenCaptureAccess"), 1u);
    // Each call counts under its own API name, and the total sums them.
    EXPECT_EQ(counter.total(), 5u);
}

// ---------------------------------------------------------------------------------------
// Workspace and permissions

TEST_F(DisplaysTest, WorkspaceKnowsTheApplicationsAndThisProcess) {
    auto& workspace = desktop.workspace();
    const auto app = workspace.runningApplication(pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->localizedName, "Notes");
    EXPECT_EQ(app->bundleIdentifier, "com.example.notes");
    // The simulated process has its own pid and appears among the running applications.
    EXPECT_EQ(workspace.ownProcessId(), World::defaultOwnPid);
    EXPECT_EQ(workspace.ownBundleIdentifier(), "com.gridmere.Gridmere");
    EXPECT_EQ(workspace.runningApplication(workspace.ownProcessId())->localizedName, "Gridmere");
    // Quitting removes the application from the workspace.
    world.quitApp(pid);
    EXPECT_EQ(workspace.runningApplication(pid), std::nullopt);
}

TEST_F(DisplaysTest, RequestingAPermissionPromptsButGrantsNothing) {
    auto& permissions = desktop.permissions();
    // The request succeeds with no prompt while the permission is granted.
    EXPECT_TRUE(permissions.requestListenEventAccess());
    EXPECT_EQ(world.prompts(Permission::inputMonitoring), 0u) << "granted: no prompt";

    // Revoked, screen recording is refused on preflight and on request.
    world.revoke(Permission::screenRecording);
    EXPECT_FALSE(permissions.preflightScreenCaptureAccess());
    EXPECT_FALSE(permissions.requestScreenCaptureAccess());
    EXPECT_FALSE(permissions.requestScreenCaptureAccess());
    // Repeated requests prompt only the first time.
    EXPECT_EQ(world.prompts(Permission::screenRecording), 1u) << "once per install";
    EXPECT_FALSE(permissions.preflightScreenCaptureAccess());
    world.grant(Permission::screenRecording);
    // A grant in settings is recorded but not in force for the running process.
    EXPECT_FALSE(permissions.preflightScreenCaptureAccess()) << "not before a relaunch";
    EXPECT_TRUE(world.grantedInSettings(Permission::screenRecording));
    // Relaunching the own process puts the granted permission in force.
    world.launchOwnProcess();
    EXPECT_TRUE(permissions.preflightScreenCaptureAccess());
    world.revoke(Permission::screenRecording);
    // A revocation takes effect at once, without relaunch.
    EXPECT_FALSE(permissions.preflightScreenCaptureAccess()) << "withdrawn at once";
}

TEST_F(DisplaysTest, AFreshInstallHasNothingGrantedAndPromptsAgain) {
    world.revoke(Permission::inputMonitoring);
    desktop.permissions().requestListenEventAccess();
    // A fresh install clears both grants and prompt counts for every permission.
    world.freshInstall();
    for (auto p :
         {Permission::accessibility, Permission::inputMonitoring, Permission::screenRecording}) {
        EXPECT_FALSE(world.granted(p));
        EXPECT_EQ(world.prompts(p), 0u);
    }
    desktop.permissions().requestListenEventAccess();
    desktop.permissions().requestListenEventAccess();
    // After a fresh install the first request prompts again, once.
    EXPECT_EQ(world.prompts(Permission::inputMonitoring), 1u);
    // Input Monitoring and Accessibility count from the moment they are granted.
    world.grant(Permission::inputMonitoring);
    // Input monitoring is in force as soon as it is granted, with no relaunch.
    EXPECT_TRUE(desktop.permissions().preflightListenEventAccess());
}

} // namespace
} // namespace gridmere::sim
