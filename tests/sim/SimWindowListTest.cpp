/*
 * Checks the simulated window list that copyWindowInfo returns as an array of property-list
 * records. It covers which windows are listed and in what order, how each field is typed, when
 * names appear, and how injected faults damage one field or the whole list. The fixture launches
 * Notes on one display and opens its windows with a frame off whole points, so real-valued bounds
 * can be compared exactly. The list helper turns an unavailable or non-array result into a test
 * failure plus an empty array, so the caller's own checks still run.
 */
#include "support/SimDesktop.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace gridmere::sim {
namespace {

namespace wl = windowlist;

// On-screen only, without desktop elements: the option set every listing uses unless a test passes
// its own.
constexpr std::uint32_t onScreenOptions = wl::optionOnScreenOnly | wl::optionExcludeDesktopElements;

class WindowListTest : public SimDesktopTest {
protected:
    WindowListTest() : SimDesktopTest("gridmere-sim-windowlist-unused") {
        world.attachDisplay(World::makeDisplay("Main", {0, 0, 1440, 900}));
        pid = launch("Notes");
    }

    // A window of Notes with a frame off whole points.
    std::uint32_t open(const char* title, const std::function<void(SimWindow&)>& tweak = {}) {
        // The values 10.5 and 480.25 catch bounds that are rounded or stored as integers.
        return SimDesktopTest::open(pid, title, {10.5, 40, 640, 480.25}, tweak);
    }

    // Passing 0 drops the on-screen filter, as ListsOnlyOnScreenWindowsFrontToBack does.
    PlistValue::Array list(std::uint32_t options = onScreenOptions) {
        auto info = desktop.windowList().copyWindowInfo(options, wl::nullWindowID);
        EXPECT_TRUE(info && info->isArray());
        return info && info->isArray() ? *info->asArray() : PlistValue::Array{};
    }

    // Yields -1 for a number that is not an integer; the key itself must be present, since find's
    // result is dereferenced.
    static std::vector<std::int64_t> numbers(const PlistValue::Array& records) {
        std::vector<std::int64_t> result;
        for (const auto& r : records)
            result.push_back(r.find(wl::keyNumber)->asInteger().value_or(-1));
        return result;
    }
    // pid of the launched Notes app, used by open as the owner of every window it makes.
    std::int32_t pid = 0;
};

TEST_F(WindowListTest, ListsOnlyOnScreenWindowsFrontToBack) {
    const auto a = open("A");
    // Minimized, on another space, full screen: each of these keeps a window off the on-screen
    // list.
    open("Minimized", [](SimWindow& w) { w.minimized = true; });
    open("Away", [](SimWindow& w) { w.otherSpace = true; });
    open("Full", [](SimWindow& w) { w.fullscreen = true; });
    const auto b = open("B");
    // An app launched hidden; its Ghost window is left out while the app stays hidden.
    const auto hiddenPid = world.launchApp([] {
        auto app = World::makeApp("Hidden");
        app.hidden = true;
        return app;
    }());
    world.openWindow(World::makeWindow(hiddenPid, "Ghost", {0, 30, 100, 100}));
    // A window owned by ownPid is listed like any other; opened last, it comes first.
    const auto own = world.openWindow(World::makeWindow(world.ownPid(), "Panel", {0, 30, 50, 50}));

    // Front to back: own, opened last, comes ahead of b and then a.
    EXPECT_EQ(numbers(list()), (std::vector<std::int64_t>{own, b, a}));
    world.raiseWindow(a);
    // Raising a moves it to the front and leaves the others in their order.
    EXPECT_EQ(numbers(list()), (std::vector<std::int64_t>{a, own, b}));
    EXPECT_EQ(list(0).size(), 7u) << "without the on-screen option every window is listed";

    world.findApp(hiddenPid)->hidden = false;
    // Unhiding the app brings Ghost in: a, b, own and Ghost make 4.
    EXPECT_EQ(list().size(), 4u);
}

TEST_F(WindowListTest, RecordsAreTypedAsTheWindowServerTypesThem) {
    // A layer other than 0 shows that the record copies the window's layer rather than a fixed
    // value.
    const auto number = open("Doc", [](SimWindow& w) { w.layer = 3; });
    const auto records = list();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    EXPECT_EQ(r.find(wl::keyLayer)->asInteger(), 3);
    EXPECT_EQ(r.find(wl::keyOwnerPID)->asInteger(), pid);
    EXPECT_EQ(r.find(wl::keyNumber)->asInteger(), number);
    ASSERT_NE(r.find(wl::keyOwnerName)->asString(), nullptr);
    EXPECT_EQ(*r.find(wl::keyOwnerName)->asString(), "Notes");
    ASSERT_NE(r.find(wl::keyName)->asString(), nullptr);
    EXPECT_EQ(*r.find(wl::keyName)->asString(), "Doc");

    const auto* bounds = r.find(wl::keyBounds);
    ASSERT_TRUE(bounds && bounds->isDictionary());
    const std::pair<const char*, double> expected[] = {
        {wl::keyX, 10.5}, {wl::keyY, 40}, {wl::keyWidth, 640}, {wl::keyHeight, 480.25}};
    for (const auto& [key, value] : expected) {
        ASSERT_NE(bounds->find(key), nullptr) << key;
        // Bounds values must be reals even when whole, as 40 and 640 are.
        EXPECT_TRUE(bounds->find(key)->isReal()) << key;
        EXPECT_EQ(bounds->find(key)->asNumber(), value) << key;
    }
}

TEST_F(WindowListTest, TheRecordNameFollowsTheTitleUnlessTheWindowHasItsOwn) {
    const auto follows = open("Draft");
    const auto own = open("Shown", [](SimWindow& w) {
        w.listNameFollowsTitle = false;
        w.listName = "Listed";
    });
    const auto none = open("Untitled", [](SimWindow& w) {
        w.listNameFollowsTitle = false;
        // With no list name of its own, the record carries no name key at all.
        w.listName.reset();
    });
    world.renameWindow(follows, "Final");
    // Renaming leaves a pinned list name unchanged, while follows takes its new title.
    world.renameWindow(own, "Renamed");

    // Keyed by window number, so the checks do not depend on list order; a record without a name
    // maps to nullptr.
    std::map<std::int64_t, const PlistValue*> names;
    const auto records = list();
    for (const auto& r : records)
        names[r.find(wl::keyNumber)->asInteger().value()] = r.find(wl::keyName);
    ASSERT_NE(names[follows], nullptr);
    EXPECT_EQ(*names[follows]->asString(), "Final");
    ASSERT_NE(names[own], nullptr);
    EXPECT_EQ(*names[own]->asString(), "Listed");
    EXPECT_EQ(names[none], nullptr);
}

TEST_F(WindowListTest, WithoutScreenRecordingOnlyOwnWindowsHaveNames) {
    const auto other = open("Draft");
    const auto own = world.openWindow(World::makeWindow(world.ownPid(), "Panel", {0, 30, 50, 50}));
    // Returns the string name in the window's record, or nullopt when the window is not listed or
    // its record has no string name.
    const auto nameOf = [&](std::uint32_t number) -> std::optional<std::string> {
        for (const auto& r : list())
            if (r.find(wl::keyNumber)->asInteger() == std::int64_t{number})
                if (const auto* name = r.find(wl::keyName); name && name->asString())
                    return *name->asString();
        return std::nullopt;
    };
    EXPECT_EQ(nameOf(other), "Draft");
    world.revoke(Permission::screenRecording);
    // With screen recording revoked, another app's window is listed without a name.
    EXPECT_EQ(nameOf(other), std::nullopt);
    // A window owned by ownPid keeps its name without the permission.
    EXPECT_EQ(nameOf(own), "Panel");
    world.grant(Permission::screenRecording);
    // Granting again restores the name, so names follow the permission as it stands at each
    // listing.
    EXPECT_EQ(nameOf(other), "Draft");
}

// One damaged field: the record key, and whether it is left out or given the wrong type.
struct FieldFaultCase {
    const char* key;
    ListFieldFault fault;
};
// Prints a case as its key and fault, so failures and parameter names show which field was
// damaged.
std::ostream& operator<<(std::ostream& os, const FieldFaultCase& c) {
    return os << c.key << (c.fault == ListFieldFault::missing ? " missing" : " mistyped");
}

class ListFieldFaults : public WindowListTest,
                        public ::testing::WithParamInterface<FieldFaultCase> {};

TEST_P(ListFieldFaults, DamageOnlyTheirOwnField) {
    const auto& c = GetParam();
    const std::string key = c.key;
    // Opened first, damaged sits behind intact, so it is records[1] and intact is records[0].
    const auto damaged = open("Damaged", nullptr);
    // The fault is set on the live window after it opens and applies to the next listing.
    world.findWindow(damaged)->listFaults[key] = c.fault;
    const auto intact = open("Intact");

    const auto records = list();
    ASSERT_EQ(records.size(), 2u);
    const PlistValue& bad = records[1];
    const PlistValue& good = records[0];
    const auto* value = bad.find(key);
    if (c.fault == ListFieldFault::missing) {
        EXPECT_EQ(value, nullptr);
    } else {
        ASSERT_NE(value, nullptr);
        // Whatever a reader of this key checks for must fail.
        if (key == wl::keyBounds) {
            EXPECT_FALSE(value->isDictionary());
        } else if (key == wl::keyOwnerName || key == wl::keyName) {
            EXPECT_FALSE(value->isString());
        } else {
            // Layer, owner pid and number are read as integers, so a mistyped one must not
            // convert.
            EXPECT_FALSE(value->asInteger().has_value());
        }
    }
    // Every other field of the damaged record, and the whole other record, are intact.
    auto clean = *world.findWindow(damaged);
    clean.listFaults.clear();
    const auto expected = desktop.windowList().record(clean);
    for (const char* other : {wl::keyLayer, wl::keyOwnerPID, wl::keyNumber, wl::keyBounds,
                              wl::keyOwnerName, wl::keyName}) {
        // The intact record must carry every key, including the one damaged in the other record.
        EXPECT_NE(good.find(other), nullptr) << other;
        if (key == other)
            continue;
        ASSERT_NE(bad.find(other), nullptr) << other;
        EXPECT_EQ(*bad.find(other), expected.at(other)) << other;
    }
    EXPECT_EQ(good.find(wl::keyNumber)->asInteger(), intact);
}

// Each of the six keys, both missing and mistyped: twelve cases.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListFieldFaults,
    ::testing::Values(FieldFaultCase{wl::keyLayer, ListFieldFault::missing},
                      FieldFaultCase{wl::keyLayer, ListFieldFault::wrongType},
                      FieldFaultCase{wl::keyOwnerPID, ListFieldFault::missing},
                      FieldFaultCase{wl::keyOwnerPID, ListFieldFault::wrongType},
                      FieldFaultCase{wl::keyNumber, ListFieldFault::missing},
                      FieldFaultCase{wl::keyNumber, ListFieldFault::wrongType},
                      FieldFaultCase{wl::keyBounds, ListFieldFault::missing},
                      FieldFaultCase{wl::keyBounds, ListFieldFault::wrongType},
                      FieldFaultCase{wl::keyOwnerName, ListFieldFault::missing},
                      FieldFaultCase{wl::keyOwnerName, ListFieldFault::wrongType},
                      FieldFaultCase{wl::keyName, ListFieldFault::missing},
                      FieldFaultCase{wl::keyName, ListFieldFault::wrongType}));

TEST_F(WindowListTest, TheWholeListCanBeUnavailable) {
    open("Doc");
    world.faults().windowListUnavailable = true;
    // With the fault set, the call yields nullopt rather than an empty array.
    EXPECT_EQ(desktop.windowList().copyWindowInfo(onScreenOptions, wl::nullWindowID), std::nullopt);
    world.faults().windowListUnavailable = false;
    EXPECT_EQ(list().size(), 1u);
    // The counter counts both calls, the failed one included.
    EXPECT_EQ(desktop.counter().get("WindowList.copyWindowInfo"), 2u);
}

} // namespace
} // namespace gridmere::sim
